#pragma once

#include "report_engine/TextComponent.h"

namespace report {

class Pipeline;

// The current record's value of a field, through a display format. Without a
// pipeline of its own it reads the report's pipeline.
class DBText : public TextComponent {
public:
    using TextComponent::TextComponent;

    Pipeline* dataPipeline() const { return pipeline_; }
    void setDataPipeline(Pipeline* pipeline) { pipeline_ = pipeline; }
    QString dataField() const { return dataField_; }
    void setDataField(const QString& field) { dataField_ = field; }
    QString displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format) { displayFormat_ = format; }

    // The pipeline read: its own or the report's; nullptr when neither.
    Pipeline* effectivePipeline() const;

    QString text(const PrepareContext& context) const override;

private:
    Pipeline* pipeline_ = nullptr;
    QString dataField_;
    QString displayFormat_;
};

} // namespace report
