// The date order of an import file. A date text such as 10/11/97 means one
// day month-first and another day-first, so a text file is read in the one
// order that reads every date it holds: all its date texts are gathered
// first (FileDateOrder), and a file whose dates read in no single order is
// refused rather than stored with days and months swapped or rolled over.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The orders, numbered as Foundation().DateOrder numbers them.
inline constexpr int kDayFirst = 1;
inline constexpr int kMonthFirst = 2;
inline constexpr int kYearFirst = 3;

// The date of the text read in the order, strictly: three numbers separated
// by "/", "-", ".", "'" or blanks (blank-padded parts and QIF's apostrophe
// year "1/5'98" read), a one- or two-digit year as DateSerial reads it, a
// year first only with three or four digits, eight digits without
// separators in the order's places; a time after a blank or "T" is passed
// over. A day or month outside the calendar is no date: nothing rolls into
// the next month or year. False when the text is no date in that order.
bool ReadDateInOrder(const QString& text, int order, double& date);

// Whether some order reads the text as a date; with wanted, as that day.
bool ReadsInSomeOrder(const QString& text, const double* wanted = nullptr);

// Whether a text counts as a date of the file: it holds a digit (a title
// row's "Date" and empty cells are refused as records, not as dates).
bool IsDateLikeText(const QString& text);

// Every date text of one file, and the orders that read them all.
class FileDateOrder {
public:
    // A date text of the file and its line. The pattern's order, when not
    // 0, also reads the texts the pattern reads (patternReads).
    void Add(const QString& text, qint32 line, int patternOrder = 0, bool patternReads = false);
    qint32 DateCount() const { return count_; }
    // Whether the order reads every date added.
    bool Reads(int order) const;
    // The order to read the file in: preferred when it reads every date,
    // else the first that does (month-first, day-first, year-first); 0 when
    // none does.
    int Choose(int preferred) const;
    // More than one order reads every date.
    bool Ambiguous() const;
    // The first line the order did not read, and its text (line 0: none).
    qint32 MisfitLine(int order) const { return misfitLine_[Index(order)]; }
    const QString& MisfitText(int order) const { return misfitText_[Index(order)]; }

private:
    static size_t Index(int order) { return size_t(order - 1); }
    qint32 count_ = 0;
    std::array<qint32, 3> misfitLine_{};
    std::array<QString, 3> misfitText_;
};
