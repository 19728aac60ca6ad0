// What a screen shown in a language may say: the texts of the language's
// table source (data/lang), and the shown texts that are English instead.
#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace interface_texts {

// Marks in Latin letters that are no words: the keypad's keys to the Latin
// letters and the web sync mark.
inline const QSet<QString>& Symbols()
{
    static const QSet<QString> symbols{QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("www")};
    return symbols;
}

// The table's texts as a screen may draw them: each whole text, each of its
// "|" fields and lines, trimmed, without accelerator marks.
inline QSet<QString> TableTexts(const QString& sourceDir, const QString& language)
{
    QSet<QString> out;
    QFile file(sourceDir + QStringLiteral("/data/lang/") + language + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read the " << language.toStdString() << " table";
        return out;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QRegularExpression separators(QStringLiteral("[|\\n\\t]"));
    for (const QString& line : lines) {
        const int tab = int(line.indexOf(QLatin1Char('\t')));
        if (line.startsWith(QLatin1Char('#')) || tab < 0) {
            continue;
        }
        QString text = line.mid(tab + 1);
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\t"), QStringLiteral("\t"));
        text.remove(QLatin1Char('&'));
        out.insert(text.trimmed());
        for (const QString& part : text.split(separators)) {
            out.insert(part.trimmed());
        }
    }
    return out;
}

// The shown texts (each once) that are English and not the language's own,
// and, in a language of another script, any Latin word that is not its own
// text, a mark, or in one of the names typed.
class EnglishFinder {
public:
    EnglishFinder(const QString& sourceDir, const QString& language, bool latinScript, QStringList names)
        : english_(TableTexts(sourceDir, QStringLiteral("English"))),
          own_(TableTexts(sourceDir, language)),
          latinScript_(latinScript),
          names_(std::move(names))
    {
    }

    bool IsEnglish(const QString& shown) const
    {
        const QString text = shown.trimmed();
        static const QRegularExpression letter(QStringLiteral("\\p{L}"));
        static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
        if (!letter.match(text).hasMatch() || own_.contains(text) || Symbols().contains(text)) {
            return false;
        }
        for (const QString& name : names_) {
            if (text.contains(name)) {
                return false;
            }
        }
        return english_.contains(text) || (!latinScript_ && latinWord.match(text).hasMatch());
    }

private:
    QSet<QString> english_;
    QSet<QString> own_;
    bool latinScript_;
    QStringList names_;
};

}  // namespace interface_texts
