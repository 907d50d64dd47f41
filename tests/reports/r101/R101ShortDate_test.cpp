#include "R101TestBase.h"
#include "session/LocaleFormats.h"

namespace {

using namespace r101test;
using session::LocaleFormats;

// Restores the module's short date format when a test ends.
class R101ShortDateFormat : public R101TestBase {
protected:
    void TearDown() override { LocaleFormats::setShortDateFormat(saved_); }

private:
    const QString saved_ = LocaleFormats::shortDateFormat();
};

TEST_F(R101ShortDateFormat, EmissionDateFollowsTheModulesFormatAndTheSlaughterDateKeepsItsOwn)
{
    struct Case {
        const char* pattern;
        const char* qtPattern;
    };
    for (const Case& c : {Case{"dd/mm/yyyy", "dd/MM/yyyy"}, Case{"yyyy/mm/dd", "yyyy/MM/dd"}}) {
        SCOPED_TRACE(c.pattern);
        LocaleFormats::setShortDateFormat(QString::fromLatin1(c.pattern));
        auto relatorio = newReport();
        const QVector<PdfPage> pages =
            generateReport(*relatorio, R101Fixture::otherCompanysLine, R101Fixture::day(), R101Fixture::otherCompany,
                           QStringLiteral("r101-short-date-%1.pdf").arg(QString::fromLatin1(c.pattern).remove(u'/')));
        ASSERT_FALSE(pages.isEmpty());
        ASSERT_TRUE(relatorio->ImprimiDataEmissao);
        // The emission date names no format: it prints in the module's.
        EXPECT_TRUE(pages.first().contains(QDate::currentDate().toString(QString::fromLatin1(c.qtPattern))))
            << pages.first().texts().join(u' ').toStdString();
        // The slaughter date has its own "dd/mm/yyyy".
        EXPECT_TRUE(pages.first().contains(R101Fixture::day().toString(QStringLiteral("dd/MM/yyyy"))));
    }
}

} // namespace
