#include "report_engine/Label.h"

namespace report {

Label::Label(Band& band, QString name) : TextComponent(band, std::move(name))
{
    setAutoSize(true);
}

QString Label::text(const PrepareContext&) const
{
    return caption_;
}

} // namespace report
