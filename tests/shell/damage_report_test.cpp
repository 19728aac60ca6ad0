// The series a start-up's damage report looks for: the linked amounts'
// series read by hand, as the expression the report once ran over every
// action reads them.
#include "shell/damage_report.h"

#include "money/rates.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QSet<QString> ByExpression(const QString& text)
{
    static const QRegularExpression linkage(QStringLiteral("(?:^|[*|])\\s*(lr|ld|r)\\s+(\\d+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QSet<QString> named;
    for (auto it = linkage.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qint32 item = m.captured(2).toInt();
        named.insert(m.captured(1).compare(QStringLiteral("r"), Qt::CaseInsensitive) == 0 ? InterestSeriesName(item)
                                                                                          : IndexSeriesName(item));
    }
    return named;
}

TEST(DamageReportTest, TheLinkedSeriesAreThoseTheExpressionFinds)
{
    struct Case {
        const char16_t* text;
        QStringList named;
    };
    const Case cases[] = {
        {u"c 1 100", {}},
        {u"c 1 t0 100*lr 3 50 200", {IndexSeriesName(3)}},
        {u"c 1 100*ld 12 1 2|c 2 5*r 4 0", {IndexSeriesName(12), InterestSeriesName(4)}},
        {u"LR 7 1|LD 8 1*R 9", {IndexSeriesName(7), IndexSeriesName(8), InterestSeriesName(9)}},
        {u"*  \t r   21", {InterestSeriesName(21)}},
        {u"r 5", {InterestSeriesName(5)}},
        // Not a term of its own, no blank, no number, a letter between.
        {u"c 1 5 r 6", {}},
        {u"xr 5*lr3*r x*lx 4*l r 2", {}},
        {u"||*|r 1*", {InterestSeriesName(1)}},
        // A number too large for the series reads as 0, as before.
        {u"lr 99999999999", {IndexSeriesName(0)}},
        // Only ASCII digits and blanks count.
        {u"lr \u0663|r\u00a05", {}},
        {u"c 1 1*lr 3*lr 3|lr 03", {IndexSeriesName(3)}},
        {u"", {}},
        {u"r", {}},
        {u"*", {}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const QSet<QString> expected(c.named.begin(), c.named.end());
        EXPECT_EQ(ByExpression(text), expected);
        EXPECT_EQ(LinkedSeriesNames(text), expected);
    }
}

}  // namespace
