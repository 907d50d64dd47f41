#pragma once

#include <QString>
#include <QTemporaryDir>

namespace test {

// pt_BR.UTF-8 compiled with localedef into a temporary folder under the build
// folder, for LOCPATH: the tests need no installed Brazilian locale (only
// localedef and the locale sources). A failed compilation fails the test.
class BrazilianLocale {
public:
    BrazilianLocale();
    QString path() const { return folder_.path(); }

private:
    QTemporaryDir folder_{QStringLiteral(R101_BINARY_DIR "/locale-XXXXXX")};
};

} // namespace test
