// The numeric entry filter: what survives typing, the second pass through the change signal,
// and trimmed number texts, under both decimal marks and both units.
#include "app/controls/NumericEdit.h"

#include "app/document/Units.h"
#include "app/document/tests/AppTestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class NumericEditTest : public testing::Test {
protected:
    ~NumericEditTest() override { SetInterfaceDecimalMark('.'); }
    app::test::TestSettingsHost host;
};

TEST_F(NumericEditTest, FilterKeepsAWellFormedNumber)
{
    const struct {
        const char* text;
        int fixedTwo;
        int places;
        char mark;
        int unit;
        const char* expected;
    } cases[] = {
        {"", 0, -1, '.', 0, ""},
        {"abc", 0, -1, '.', 0, ""},
        {"-", 0, -1, '.', 0, "-"},
        {"--5", 0, -1, '.', 0, "-5"},
        {"5-", 0, -1, '.', 0, "5"},
        {"a-5", 0, -1, '.', 0, "5"}, // a minus after dropped characters is not first
        {"1.2.3", 0, -1, '.', 0, "1.23"},
        {"3.14159", 0, -1, '.', 0, "3.14"},
        {"3.14159", 0, -1, '.', 1, "3.1415"},
        {"3.14159", 1, -1, '.', 1, "3.14"}, // fixed two places whatever the unit
        {"3.14159", 0, 3, '.', 0, "3.141"},
        {"7.", 0, 0, '.', 0, "7"},
        {"7.", 0, -1, '.', 0, "7."},   // the user goes on typing
        {"12.5", 0, 0, '.', 0, "12."}, // the second pass removes the mark
        {"1.5", 0, -1, ',', 0, "15"},
        {"1,5,7", 0, -1, ',', 0, "1,57"},
        {"-0,125", 0, -1, ',', 1, "-0,125"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" " << c.fixedTwo << ' ' << c.places << ' ' << c.mark
                                        << ' ' << c.unit);
        SetInterfaceDecimalMark(c.mark);
        host.settings.unit = c.unit;
        EXPECT_EQ(FilterNumericText(QString::fromUtf8(c.text), c.fixedTwo, c.places).toStdString(), c.expected);
    }
}

TEST_F(NumericEditTest, EditIsRewrittenUntilTheTextHolds)
{
    QLineEdit edit;
    QStringList seen;
    QObject::connect(&edit, &QLineEdit::textChanged, [&](const QString& text) {
        seen << text;
        (void)FilterNumericEdit(&edit, 0, 0);
    });
    edit.setText("12.5");
    EXPECT_EQ(edit.text(), "12");
    EXPECT_EQ(seen, (QStringList{"12.5", "12.", "12"}));
    EXPECT_EQ(edit.cursorPosition(), 2);

    seen.clear();
    edit.setText("34");
    EXPECT_EQ(seen, QStringList{"34"}); // a good text is left alone
    EXPECT_EQ(FilterNumericEdit(nullptr, 0, -1), "");
}

TEST_F(NumericEditTest, TrimmedNumbersUseTheInterfaceMark)
{
    const struct {
        double value;
        char mark;
        const char* expected;
    } cases[] = {
        {12.5, '.', "12.5"}, {12.0, '.', "12"},   {0.0, '.', "0"},       {-0.25, '.', "-0.25"},
        {100.0, '.', "100"}, {12.5, ',', "12,5"}, {1.0000004, '.', "1"}, {0.1234567, '.', "0.123457"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SetInterfaceDecimalMark(c.mark);
        EXPECT_EQ(FormatNumberTrimmed(c.value).toStdString(), c.expected);
        EXPECT_EQ(GetDecimalMark(), QString(QChar(c.mark)));
    }
}

} // namespace
