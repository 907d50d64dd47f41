#pragma once

#include <QIcon>

namespace forms {

// The toolbar pictures of the report windows, drawn at any size.
class ToolIcons {
public:
    static QIcon printer();
    static QIcon exit();
    static QIcon mail();
    static QIcon spreadsheet();
    static QIcon archive();
    static QIcon firstPage();
    static QIcon priorPage();
    static QIcon nextPage();
    static QIcon lastPage();
};

} // namespace forms
