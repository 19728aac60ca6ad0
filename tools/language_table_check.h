// What a translated language table must keep of the English one: the same
// ResourceIDs, and in each text whatever the program splits on, counts or
// replaces. Shared by rsccompile (which fails the build on any problem) and
// its tests.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>

namespace language_check {

// Numbered placeholders ("%1", "{0}"), sorted, so their order may change
// with the sentence.
inline QStringList NumberedPlaceholders(const QString& text)
{
    static const QRegularExpression kPlaceholder(QStringLiteral(R"(%\d+|\{\d+\})"));
    QStringList found;
    for (auto it = kPlaceholder.globalMatch(text); it.hasNext();) {
        found << it.next().captured();
    }
    found.sort();
    return found;
}

inline qsizetype TrailingSpaces(const QString& text)
{
    qsizetype n = 0;
    while (n < text.size() && text.at(text.size() - 1 - n) == QLatin1Char(' ')) {
        ++n;
    }
    return n;
}

// The savings calculators' texts (messages, section 61) carry their values
// as single characters and a date as "1.1.00"; the program replaces each of
// them, so a translation must hold the same ones, and no other of those
// characters. Elsewhere "$" is only a currency sign.
inline bool IsCalculatorText(qint32 id, const QString& text)
{
    return id / 1000 == 61 && (text.contains(QLatin1Char('$')) || text.contains(QLatin1Char('^')) ||
                               text.contains(QLatin1String("1.1.00")));
}

inline QString CalculatorMarks(QString text)
{
    const qsizetype dates = text.count(QLatin1String("1.1.00"));
    text.remove(QLatin1String("1.1.00"));
    QString marks = QString::number(dates) + QLatin1Char(':');
    for (const QChar mark : {u'2', u'?', u'+', u'*', u'^', u'$'}) {
        marks += QString::number(text.count(mark)) + QLatin1Char(',');
    }
    return marks;
}

// Every problem of a translation, one line each, naming the ResourceID.
inline QStringList TranslationProblems(const std::map<qint32, QString>& english,
                                       const std::map<qint32, QString>& translated)
{
    QStringList problems;
    for (const auto& [id, text] : english) {
        if (translated.find(id) == translated.end()) {
            problems << QStringLiteral("ResourceID %1 is missing").arg(id);
        }
    }
    for (const auto& [id, text] : translated) {
        const auto found = english.find(id);
        if (found == english.end()) {
            problems << QStringLiteral("ResourceID %1 is not in the English table").arg(id);
            continue;
        }
        const QString& source = found->second;
        const auto differ = [&](const QString& what) {
            problems << QStringLiteral("ResourceID %1: %2 differs from the English text").arg(id).arg(what);
        };
        if (source.isEmpty() != text.isEmpty()) {
            problems << QStringLiteral("ResourceID %1: %2")
                            .arg(id)
                            .arg(source.isEmpty() ? QStringLiteral("the English text is empty")
                                                  : QStringLiteral("the text is empty"));
        }
        if (source.count(QLatin1Char('|')) != text.count(QLatin1Char('|'))) {
            differ(QStringLiteral("the number of \"|\""));
        }
        if (source.count(QLatin1Char('\n')) != text.count(QLatin1Char('\n'))) {
            differ(QStringLiteral("the number of line breaks"));
        }
        if (source.count(QLatin1Char('\t')) != text.count(QLatin1Char('\t'))) {
            differ(QStringLiteral("the number of tabs"));
        }
        if (TrailingSpaces(source) != TrailingSpaces(text)) {
            differ(QStringLiteral("the trailing space"));
        }
        if (NumberedPlaceholders(source) != NumberedPlaceholders(text)) {
            differ(QStringLiteral("the placeholders"));
        }
        if (IsCalculatorText(id, source) && CalculatorMarks(source) != CalculatorMarks(text)) {
            differ(QStringLiteral("the calculator's replaced marks (2 ? + * ^ $ 1.1.00)"));
        }
    }
    return problems;
}

}  // namespace language_check
