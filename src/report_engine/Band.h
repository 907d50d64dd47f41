#pragma once

#include "report_engine/Component.h"

#include <functional>
#include <memory>
#include <vector>

namespace report {

enum class BandType { Title, Header, Detail, Footer, Summary };

// A horizontal strip of a report holding components. Its BeforePrint event
// fires before each print of the band; changes made there show in that print.
class Band {
public:
    Band(Report& report, BandType type);
    ~Band();
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    Report& report() const { return report_; }
    BandType type() const { return type_; }

    // Height in the report's unit, or in millimetres.
    double height() const;
    void setHeight(double value);
    double heightMm() const { return heightMm_; }
    void setHeightMm(double value) { heightMm_ = value; }
    bool canGrow() const { return canGrow_; }
    void setCanGrow(bool canGrow) { canGrow_ = canGrow; }

    void setBeforePrint(std::function<void()> handler) { beforePrint_ = std::move(handler); }
    void fireBeforePrint() const;

    // Components are created in the band; the name finds them again.
    template <class T>
    T& add(const QString& name)
    {
        auto component = std::make_unique<T>(*this, name);
        T& result = *component;
        components_.push_back(std::move(component));
        return result;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* findComponent(const QString& name) const; // own components only

private:
    Report& report_;
    BandType type_;
    double heightMm_ = 0.0;
    bool canGrow_ = false;
    std::function<void()> beforePrint_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace report
