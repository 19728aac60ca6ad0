/*
 * Turns the stored lines of one record into the input cells of a child page. BuildDetailCells
 * clears the shared entries, opens the page's table, passes over lines scrolled out above and
 * hands the visible ones to the function of their kind, which places cells from a running index
 * and row and ties them to the row's identifier, kind and column. WriteChangeToDB follows those
 * ties to store an edit. LineRowCount has to agree with the rows the line functions add, since the
 * content height is reckoned from both. The number of category lines also decides whether the
 * action's own amount line shows.
 */
#include "detail/detail_child_cells.h"

#include "detail/detail_child_lines.h"
#include "detail/detail_fields.h"
#include "detail/detail_layout.h"
#include "detail/detail_mapping.h"
#include "detail/detail_paint.h"
#include "detail/detail_personal_fields.h"
#include "detail/detail_seams.h"
#include "detail/detail_state.h"

#include "datastore/table_modules.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/rounding.h"
#include "foundation/ui_state.h"
#include "language/language_tables.h"
#include "lookups/screen_records.h"
#include "shell/shell_state.h"

#include <cmath>

namespace db = AFCoreDatabase;

namespace {

// Entries a line needs (a two-row category line the most).
constexpr int kMostLineCells = 7;

quint8 LayoutRtl()
{
    return FoundationUi().RightToLeftLayout ? 1 : 0;
}

// Zero gives an empty text, so an unfilled amount and a stored 0 look the same in the cell.
QString NumberOrEmpty(double value)
{
    return value == 0 ? QString() : GeneralNumberText(value);
}

// A cell of the line: where it writes back (kind 0: nowhere) and its row.
void Link(int index, int childKind, int column, qint32 rowId, qint32 valueType = -1)
{
    DetailField& f = Fld(index);
    f.ChildKind = quint8(childKind);
    f.Column = quint8(column);
    f.LinkID = rowId;
    // The default of -1 leaves the value type that the cell already has.
    if (valueType >= 0) {
        f.ValueType = valueType;
    }
}

void AddSquare(int index, double row, int childKind, qint32 rowId, qint32 valueType)
{
    // In a right-to-left layout the square is placed from the right edge: on a canvas 400 wide it
    // stands at 375 instead of 6.
    const int left = FoundationUi().RightToLeftLayout ? DetailCanvasW() - 25 : 6;
    AddCellSquare(20, index, row, left);
    DetailField& f = Fld(index);
    f.RightToLeft = LayoutRtl();
    f.Active = kTrue16;
    Link(index, childKind, 0, rowId, valueType);
}

double Number(const db::Record& r, int column)
{
    return r.value(column).toDouble();
}

}  // namespace

int LineRowCount(int kind, db::Handle handle)
{
    double w = 0;
    db::GetNumberField(handle, 2, w);
    // The state is the value modulo 4, and the added 4 brings a negative remainder into 0 to 3: -1
    // gives 3.
    if (((int(w) % 4) + 4) % 4 == WorkEria::Hidden) {
        return 0;
    }
    if (kind != ChildTableKind::CategoryLines) {
        return 1;
    }
    double quantity = 0;
    db::GetNumberField(handle, 5, quantity);
    // The quantity is narrowed to float as in AddCategoryLineCells, so both functions settle on
    // the same number of rows. If they differed, the rows counted here would not match the rows
    // the cells take up.
    return float(quantity) != 1.0f || db::CurrentRecordID(handle) == DetailState().ExpandedLineID ? 2 : 1;
}

void AddCategoryLineCells(int& index, double& row, db::Handle handle, qint32 rowId)
{
    db::Record r;
    db::ReadRecord(handle, r);
    const float quantity = r.value(5).toFloat();
    // Only the two-row form has a quantity cell, so expanding a line is what makes a quantity of 1
    // reachable for a change.
    const bool twoRows = quantity != 1.0f || rowId == DetailState().ExpandedLineID;
    const qint32 category = r.value(3).toInt();
    const double amount = Number(r, 4);
    const int e = index + 1;
    const quint8 rtl = LayoutRtl();

    // In one row the name ends at 0.06 + 0.58 = 0.64, just where the amount starts. In two rows
    // the name keeps the first row and the amount moves to the start of the second.
    AddDetailField(0, 2, e, row, 0.06, twoRows ? 0.858 : 0.58, QString(), rtl);
    Fld(e).Code = category;
    Fld(e).Text = category > 0 ? GetCategoryName(category) : UIText(89);
    Link(e, ChildTableKind::CategoryLines, 3, rowId);

    const double amountRow = twoRows ? row + 1 : row;
    AddDetailField(0, 100, e + 1, amountRow, twoRows ? 0.06 : 0.64, twoRows ? 0.27 : 0.32, QString(), 1);
    Fld(e + 1).Text = NumberOrEmpty(amount);
    Link(e + 1, ChildTableKind::CategoryLines, 4, rowId, 1);
    if (!twoRows) {
        AddSquare(e + 2, row, ChildTableKind::CategoryLines, rowId, 194);
        index = e + 2;
        row += 1;
        return;
    }
    AddDetailField(0, 100, e + 3, amountRow, 0.37, 0.22, QStringLiteral("*"), 1);
    // Entry e + 2 gets a row link but no place or text. It still counts among the seven entries of
    // a two-row line.
    Link(e + 2, 0, 0, rowId);
    Fld(e + 3).Text = NumberOrEmpty(quantity);
    Link(e + 3, ChildTableKind::CategoryLines, 5, rowId, 2);
    AddDetailField(0, 150, e + 4, amountRow, 0.6, 0.04, QStringLiteral("="), 1);
    Link(e + 4, 0, 0, rowId);
    AddDetailField(0, 100, e + 5, amountRow, 0.64, 0.32, QString(), 1);
    // The product is display only, as its kind 0 below writes nowhere: an amount of 12.5 with a
    // quantity of 4 shows 50.
    Fld(e + 5).Text = GeneralNumberText(amount * double(quantity));
    Link(e + 5, 0, 0, rowId, 3);
    AddSquare(e + 6, row, ChildTableKind::CategoryLines, rowId, 194);
    index = e + 6;
    row += 2;
}

void AddPersonLineCells(int& index, double& row, db::Handle handle, qint32 rowId)
{
    db::Record r;
    db::ReadRecord(handle, r);
    const qint32 person = r.value(3).toInt();
    const double amount = Number(r, 4);
    const int e = index + 1;

    AddDetailField(0, 4, e, row, 0.06, 0.44, QString(), LayoutRtl());
    Fld(e).Code = person;
    Fld(e).Text = person > 0 ? FindPersonName(person, false) : UIText(90);
    Link(e, ChildTableKind::PersonLines, 3, rowId);

    AddDetailField(0, 100, e + 1, row, 0.5, 0.27, QString(), 1);
    QString amountText = GeneralNumberText(amount);
    if (amount == 0) {
        // Field 87 carries the same text as field 17 once UpdateActionAmount has run. When it is
        // negative, an empty share shows a minus sign instead of nothing.
        amountText = SafeCDbl(Fld(87).Text) < 0 ? QStringLiteral("-") : QString();
    }
    Fld(e + 1).Text = amountText;
    Link(e + 1, ChildTableKind::PersonLines, 4, rowId, 5);

    AddDetailField(0, 100, e + 2, row, 0.78, 0.16, QString(), 1);
    Link(e + 2, 0, 0, rowId, 6);
    // The percentage is read back from the text of the amount cell, so that text has to be set
    // before this call.
    SetPersonSharePercent(e + 1, e + 2);
    AddSquare(e + 3, row, ChildTableKind::PersonLines, rowId, 195);
    index = e + 3;
    row += 1;
}

void AddBudgetLineCells(int& index, double& row, db::Handle handle, qint32 rowId)
{
    db::Record r;
    db::ReadRecord(handle, r);
    const int e = index + 1;
    const struct {
        int column;
        qint32 kind;
        double x;
        qint32 noneText;
    } months[] = {{3, 26, 0.06, 3}, {4, 27, 0.36, 4}};
    for (int i = 0; i < 2; ++i) {
        const auto& m = months[i];
        double date = Number(r, m.column);
        // Dates at or before EmptyDate all become EmptyDate, so the cell's Code has one value for
        // no month and the text below comes from the resources instead of the month format.
        if (date <= EmptyDate) {
            date = EmptyDate;
        }
        AddDetailField(0, m.kind, e + i, row, m.x, 0.3, QString(), LayoutRtl());
        Fld(e + i).Code = qint32(date);
        Fld(e + i).Text = date > EmptyDate ? FormatMonthYear(date) : GetResourceText(61, m.noneText);
        Link(e + i, ChildTableKind::BudgetLines, m.column, rowId);
    }
    AddDetailField(0, 100, e + 2, row, 0.66, 0.27, QString(), 1);
    Fld(e + 2).Text = NumberOrEmpty(Number(r, 5));
    Link(e + 2, ChildTableKind::BudgetLines, 5, rowId, 5);
    AddSquare(e + 3, row, ChildTableKind::BudgetLines, rowId, 195);
    index = e + 3;
    row += 1;
}

void SetPersonSharePercent(int amountCell, int percentCell)
{
    const double total = SafeCDbl(Fld(17).Text);
    // With a total of 0 there is nothing to divide by, and the line counts as the whole, 100
    // percent.
    double r = total != 0 ? SafeCDbl(Fld(amountCell).Text) / total : 1;
    // The negated test also catches NaN, which r < 0 would let through. A share whose sign is
    // opposite to the total shows 0, while -50 of -200 gives 25.
    if (!(r >= 0)) {
        r = 0;
    } else if (r > 1) {
        r = 1;
    }
    // A half goes to the even neighbour: 25 of 200 is 12.5 percent and shows as 12.
    Fld(percentCell).Text = QString::number(qint64(RoundHalfEven(r * 100)));
}

// The page number doubles as the ChildTableKind, so it picks both the page layout and the table. A
// second pass runs only when the first one finds the page scrolled although its content is short
// enough to fit.
void BuildDetailCells(int page, qint32 owner)
{
    if (page < ChildTableKind::CategoryLines || page > ChildTableKind::PersonalFields) {
        return;
    }
    for (int pass = 0; pass < 2; ++pass) {
        DetailPage& p = Page(page);
        const int rowHeight = DetailRowHeight();
        // The height is a divisor below. Without a usable one the build ends here and leaves the
        // entries as they were.
        if (rowHeight <= 0) {
            return;
        }
        // Only whole rows count: a page from 100 to 400 with rows of 40 has 300 / 40 = 7.
        const int visible = (p.Bottom - p.Top) / rowHeight;
        p.FirstField = kFirstChildCell;
        DetailState().ChildCellsPage = page;
        // The entries are shared by every child page: nothing of a former
        // build may stay linked to a row.
        for (int i = kFirstChildCell; i <= kLastChildCell; ++i) {
            Fld(i) = DetailField{};
        }
        // The index names the last entry in use, so it starts one before the first and the first
        // cell added lands on entry 244.
        int index = kFirstChildCell - 1;
        double skipped = 0;
        if (page == ChildTableKind::CategoryLines) {
            AddDetailField(11, 150, 244, 0, 0, 1, GetScreenText(1), LayoutRtl());
            Fld(244).Kind = 150;
            AddDetailField(0, 1, 245, 0, 0.58, 0.42, QString(), LayoutRtl());
            // Always shown: an ordinary action hides its own amount line from
            // the start, and the line's amount is in this currency.
            Fld(245).Visible = kTrue16;
            Fld(245).Code = Fld(18).Code;
            Fld(245).Text = GetCurrencyName(Fld(18).Code);
            Fld(245).ChildKind = 0;
            Fld(245).LinkID = -1;
            index = 245;
            // The caption and the currency take row 0, so the first category line starts at row 1.
            skipped = 1;
        }
        double row = skipped;
        double below = 0;
        int lines = 0;
        db::Handle h = 0;
        if (page == ChildTableKind::PersonalFields) {
            // The table is opened only to find out whether it can be, and closed at once. The
            // cells come from the list of fields, and all of its entries are built whatever the
            // scroll offset.
            if (OpenChildTable(page, h)) {
                db::CloseDatabase(h);
                ShowPersonalFieldValues();
                DetailState().PersonalFieldCount = 0;
                const QString list = DetailServices().DetailFieldList(Shell().CurrentScreenType);
                for (const QString& entry : list.split(QLatin1Char('|'))) {
                    AddPersonalFieldCells(index, row, entry);
                }
            }
        } else if (OpenChildTable(page, h)) {
            if (!db::FindFirst(h, 0, owner)) {
                // Every record shown with a child page has a line to type into.
                db::AddNew(h);
                db::SetField(h, 0, owner);
                db::SetField(h, 1, 0);
                db::SetField(h, 2, WorkEria::WorkCopy);
                SetNewChildRowDefaults(page, h);
                db::UpdateRecord(h);
                // Searched for again so that the walk below starts on the row just added.
                db::FindFirst(h, 0, owner);
            }
            auto ownRow = [&] {
                double v = 0;
                return !db::IsEOF(h) && db::GetNumberField(h, 0, v) && qint32(v) == owner;
            };
            // Passed lines get no cells but still count in the rows and in the number of lines.
            // With one-row person lines of height 20 and an offset of 50, 20 and 40 lie below 50,
            // so two lines are passed; 60 does not, and the third, partly in view, is built.
            while (ownRow() && (skipped + 1) * rowHeight < p.ScrollOffset) {
                const int rows = LineRowCount(page, h);
                skipped += rows;
                lines += rows > 0 ? 1 : 0;
                db::MoveNext(h);
            }
            row = skipped;
            while (!db::IsEOF(h)) {
                double v = 0;
                if (!db::GetNumberField(h, 0, v)) {
                    db::MoveNext(h);
                    continue;
                }
                if (qint32(v) != owner) {
                    break;
                }
                const int rows = LineRowCount(page, h);
                if (rows > 0) {
                    ++lines;
                    // Lines past the view, or past the last entry, are only counted.
                    if (row - skipped <= visible && index + kMostLineCells <= kLastChildCell) {
                        const qint32 id = db::CurrentRecordID(h);
                        switch (page) {
                        case ChildTableKind::CategoryLines: AddCategoryLineCells(index, row, h, id); break;
                        case ChildTableKind::PersonLines: AddPersonLineCells(index, row, h, id); break;
                        default: AddBudgetLineCells(index, row, h, id); break;
                        }
                    } else {
                        // Neither row nor index moves here, so once one line fails the test the
                        // later ones fail too, and the cells in use stay one unbroken run.
                        below += rows;
                    }
                }
                db::MoveNext(h);
            }
            db::CloseDatabase(h);
            if (page == ChildTableKind::CategoryLines) {
                // A single line's amount stands for the action's.
                if (lines < 2) {
                    SetAmountLineVisible(false);
                    for (int i : {16, 17, 18}) {
                        EraseDetailField(i, true);
                    }
                } else {
                    Fld(245).Visible = 0;
                    SetAmountLineVisible(true);
                    Fld(18).Active = kTrue16;
                    // Fields 16 to 18 do not belong to the child page, so page 0 is made current
                    // while they are redrawn and the real page is put back afterwards.
                    const qint16 current = DetailState().DetailFocus[1];
                    DetailState().DetailFocus[1] = 0;
                    for (int i : {16, 17, 18}) {
                        RefreshDetailField(i);
                    }
                    DetailState().DetailFocus[1] = current;
                }
            }
        }
        DetailPage& q = Page(page);
        q.LastField = qint16(index);
        // The lower edge of the view measured in the content: from 100 to 400 with an offset of 40
        // it is 340.
        q.VisibleBottom = qint16(q.Bottom + q.ScrollOffset - q.Top);
        q.ContentRows = qint16(row + below);
        // The skipping above used an offset that the short content no longer needs, so the cells
        // are built once more from the top. The test on pass keeps this to a single repeat.
        if (q.ContentRows < visible && q.ScrollOffset >= 1 && pass == 0) {
            q.ScrollOffset = 0;
            continue;
        }
        // Content with exactly as many rows as the view already counts as needing the scroll bar.
        q.NeedsScroll = q.ContentRows >= visible ? kTrue16 : 0;
        return;
    }
}
