/*
 * Draws the pages of the pane wizard and tells which form each one has. ShowPaneWizardPage takes
 * the page number from the wizard state and the answers so far, then picks the text and the rows
 * or text box to show. List pages mostly pass through ShowListPage, which refills the one shared
 * popup list; text pages use ShowTextBoxPage. The answers are read here and not changed: the value
 * attached to a row is what the Next step later stores. PaneWizardPageFormOf repeats the
 * conditions of the drawing code, so the two have to be changed together.
 */
#include "analysis/widgets/pane_wizard_pages.h"

#include "analysis/dashboard_records.h"

#include "datastore/category_tree.h"
#include "datastore/datastore_state.h"
#include "datastore/settings_state.h"
#include "foundation/dates.h"
#include "foundation/platform_helpers.h"
#include "language/language_state.h"
#include "language/language_tables.h"
#include "language/text_direction.h"
#include "lists/lists_state.h"
#include "lookups/fund_tables.h"
#include "lookups/list_fillers.h"
#include "lookups/screen_records.h"
#include "shell/frm_main.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "wizards/wizard_engine.h"
#include "wizards/wizard_layout.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

namespace {

namespace Page = PaneWizardPage;

// Texts a (r) marks go through ReverseIfRTL.
QString Text(qint32 section, qint32 number)
{
    return GetResourceText(section, number);
}

QString Reversed(qint32 section, qint32 number)
{
    return ReverseIfRTL(GetResourceText(section, number));
}

QString CommonText(int index)
{
    return Language().UITexts[std::size_t(index)];
}

constexpr int kChooseAccountText = 77;
constexpr int kAllRowText = 84;
constexpr int kChooseCategoryText = 89;
// The value behind the row for all accounts. When chosen it is stored like an account number and
// ends up in the pane's P[1].
constexpr qint32 kAllAccounts = -9999;
// The fund's own prompt: 60/17 asks for a stock.
constexpr int kChooseFundText = 19;

PaneWizardAnswers& Answers()
{
    return ListsState().PaneWizard;
}

platform::ListControl& List()
{
    return MainWindow()->PopupList(0);
}

// The page's text from the top of the page; the line below it.
int WritePageText(const QString& text)
{
    // Begun here as well as in ShowPaneWizardPage, so a page function called on its own also
    // starts with a fresh page.
    BeginWizardPage();
    int y = 0;
    // WriteWizardText moves y on past the text it wrote, which makes y the first line below it.
    WriteWizardText(y, text);
    return y;
}

// LS(0) refilled by fill after the page's text; placed below three text
// lines, or shown where the page before left it.
template <typename Fill>
void ShowListPage(const QString& text, bool placed, Fill fill)
{
    WritePageText(text);
    platform::ListControl& list = List();
    list.clear();
    // Some callers ignore the list they get here: FillMonthList and FillSortedFundsList fetch the
    // same popup list themselves, and clear it once more before filling it.
    fill(list);
    MainWindow()->ShowPopupRows(0);
    if (placed) {
        PlaceWizardList(0, 3);
    }
    ShowWizardList();
}

void AddRow(platform::ListControl& list, const QString& text, qint32 value)
{
    list.addItem(text, value);
}

// A section's texts (from number 0, or above 0) with the value chosen.
void FillSection(platform::ListControl& list, qint32 section, bool fromZero, qint32 chosen)
{
    // The call wants the opposite flag, whether to leave out number 0, hence the negation.
    FillListFromResources(list, section, chosen, false, !fromZero, 0, 999);
    SelectListItemByData(list, chosen);
}

// A one-line, left-aligned text box on the line below the page's text.
void ShowTextBoxPage(const QString& text, const QString& content)
{
    // The line is kept in the wizard state because PlacePaneWizardControls places the box again
    // later without writing the text. It has to be set before the box is placed.
    WizardState().TextBoxLine = WritePageText(text);
    ShowWizardTextBox();
    PlaceWizardTextBoxAtLine();
    QPlainTextEdit& box = *MainWindow()->AFTextboxDetailed;
    QTextOption option = box.document()->defaultTextOption();
    // AlignAbsolute keeps the text at the left in a right-to-left layout too, where Qt would
    // otherwise turn plain AlignLeft round. The option is a copy, so it has to be set back on the
    // document.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    box.document()->setDefaultTextOption(option);
    box.setPlainText(content);
    // The cursor goes behind the present content, so typing continues it.
    box.moveCursor(QTextCursor::End);
    box.setFocus();
}

void FillAccounts(platform::ListControl& list, bool withAllRow)
{
    if (withAllRow) {
        // Added before the accounts are filled in, so it stands first. A balance chart offers it;
        // a payments list, which asks for one account, does not.
        AddRow(list, CommonText(kAllRowText), kAllAccounts);
    }
    FillAccountsPicker(list, false, false, 0);
    SelectListItemByData(list, Answers().Account);
}

// Page 5 of a balances grid starts with the pane's own number or date when
// the pane already counts its date that way.
QString BalanceDateStartText(const PaneWizardAnswers& a)
{
    const FrmMain* w = MainWindow();
    const DashboardPaneRecord pane = GetPaneRecord(w->MainView, ListsState().EditedPane);
    // The number's meaning hangs on the mode: a day of the month saved under mode 3 would be
    // nonsense as a date under mode 5. With another mode, or another kind of pane, the box starts
    // empty.
    if (pane.Kind != PaneKind::DataGrid || pane.P[1] != 6 || pane.P[2] != a.BalanceDateMode) {
        return QString();
    }
    // In mode 5 P[3] is a date and is written as one; in the other modes it is a plain number, so
    // 15 appears as "15".
    return a.BalanceDateMode == 5 ? FormatDate(pane.P[3]) : QString::number(pane.P[3]);
}

void ShowChoicePage(const PaneWizardAnswers& a)
{
    ShowListPage(Reversed(61, 10), true, [&a](platform::ListControl& list) {
        // The first row is offered just to panes for which FillSettingsRows has something to list.
        // An actions list, for example, gets the rows for a new choice and for printing alone.
        const bool hasSettings = (a.PaneType == 1 && a.ChartType >= 1 && a.ChartType <= 4) ||
                                 (a.PaneType == 2 && (a.TableType == 3 || a.TableType == 4)) || a.PaneType == 3 ||
                                 a.PaneType == 4;
        if (hasSettings) {
            AddRow(list, Text(61, 200), 1);
        }
        // The values 1, 2 and 3 are the ones ListNext tests on this page: change a setting, choose
        // a new kind, print.
        AddRow(list, Text(61, 201), 2);
        AddRow(list, Reversed(0, 103), 3);
        SelectListItemByData(list, a.EditChoice);
    });
}

void ShowKindPage(const PaneWizardAnswers& a)
{
    // What a row's value means depends on the type: ListNext stores it as ChartType for type 1 and
    // as TableType for type 2. The numbers are those that the predicates below and
    // Wizard13Finished compare with. A type outside 1 to 3 draws nothing, in step with FrameOnly.
    if (a.PaneType == 1) {
        ShowListPage(Text(61, 185), false, [&a](platform::ListControl& list) {
            AddRow(list, Reversed(0, 21), 1);
            AddRow(list, Reversed(0, 22), 2);
            AddRow(list, Text(61, 193), 3);
            AddRow(list, Text(61, 194), 4);
            SelectListItemByData(list, a.ChartType);
        });
    } else if (a.PaneType == 2) {
        ShowListPage(Text(61, 187), false, [&a](platform::ListControl& list) {
            AddRow(list, Reversed(0, 1), 1);
            AddRow(list, Text(3, 152), 2);
            AddRow(list, Reversed(0, 27), 3);
            AddRow(list, Text(61, 194), 4);
            AddRow(list, Reversed(0, 25), 5);
            AddRow(list, Text(104, 1), 6);
            AddRow(list, Reversed(0, 2), 7);
            SelectListItemByData(list, a.TableType);
        });
    } else if (a.PaneType == 3) {
        ShowTextBoxPage(Text(61, 186), a.WebAddress);
    }
}

void ShowDetailPage(const PaneWizardAnswers& a)
{
    if (IsCategoryPickerPane(a)) {
        // Begins with the sub-categories of 0, the top of the tree. Deeper levels replace these
        // rows when a row is clicked, without the page being drawn again.
        ShowListPage(ReverseIfRTL(CommonText(kChooseCategoryText)), false,
                     [](platform::ListControl& list) { FillSubCategories(list, 0, false, QString()); });
    } else if (a.PaneType == 1 && a.ChartType == 3) {
        ShowListPage(ReverseIfRTL(CommonText(kChooseAccountText)), false,
                     [](platform::ListControl& list) { FillAccounts(list, true); });
    } else if (IsSeriesPane(a)) {
        ShowSeriesKindList();
    } else if (a.PaneType == 2 && a.TableType == 2) {
        // Starts with value 0 selected, whatever was answered before.
        ShowListPage(Reversed(61, 10), false, [](platform::ListControl& list) { FillSection(list, 167, true, 0); });
    } else if (a.PaneType == 2 && a.TableType == 3) {
        // Number 0 of the section is left out, so the values offered start above it, as the modes
        // do.
        ShowListPage(Reversed(61, 10), false,
                     [&a](platform::ListControl& list) { FillSection(list, 168, false, a.BalanceDateMode); });
    } else if (a.PaneType == 2 && a.TableType == 7) {
        ShowListPage(ReverseIfRTL(CommonText(kChooseAccountText)), false,
                     [](platform::ListControl& list) { FillAccounts(list, false); });
    }
}

void ShowSeriesPage(const PaneWizardAnswers& a)
{
    if (IsSeriesPane(a)) {
        switch (a.SeriesKind) {
        case 1:
            ShowCurrencyChoiceList(Reversed(61, 3));
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            // The prompt's number follows from the kind: 2 gives 60/15 and 5 gives 60/18. Kinds 2
            // to 4 get the other row; goods, kind 5, do not.
            ShowSeriesItemList(Text(60, 13 + a.SeriesKind), a.SeriesKind, a.SeriesKind <= 4);
            break;
        case 6:
            ShowSeriesItemList(Text(60, kChooseFundText), a.SeriesKind, false);
            break;
        default:
            break;
        }
    } else if (AsksBalanceDate(a)) {
        // Each mode has its own prompt: mode 3 gives 61/190, mode 4 gives 61/191 and mode 5 gives
        // 61/192.
        ShowTextBoxPage(Text(61, 187 + a.BalanceDateMode), BalanceDateStartText(a));
    }
}

// The settings the pane offers, by the answers that describe it.
void FillSettingsRows(platform::ListControl& list, const PaneWizardAnswers& a)
{
    // Tested first, because the rows are funds here and not setting numbers. FillSortedFundsList
    // clears the selection, so the pane's fund must be selected after it.
    if (IsFundGridPane(a)) {
        FillSortedFundsList();
        SelectListItemByData(list, a.FundID);
        return;
    }
    if (a.PaneType == 1) {
        switch (a.ChartType) {
        case 1:
            // The same text serves two settings: value 6 is the period of a pie, value 9 below the
            // start of a balance chart. The value alone decides which page follows and which
            // fields are written.
            AddRow(list, Text(61, 327), 6);
            break;
        case 2:
            AddRow(list, Text(10, 23), 1);
            AddRow(list, Text(61, 202), 2);
            break;
        case 3:
            AddRow(list, Text(61, 327), 9);
            break;
        case 4:
            // A fund graph can change its fund, colour and measure. The other series graphs can
            // change the colour, and a currency graph its rate source as well.
            if (a.SeriesKind == 6) {
                AddRow(list, Text(61, 228), 10);
                AddRow(list, Text(10, 23), 1);
                AddRow(list, Text(61, 229), 5);
            } else {
                AddRow(list, Text(10, 23), 1);
                if (a.SeriesKind == 1) {
                    AddRow(list, Text(3, 60), 3);
                }
            }
            break;
        default:
            break;
        }
    } else if (a.PaneType == 2) {
        if (a.TableType == 3) {
            AddRow(list, Text(61, 6), 4);
        } else if (a.TableType == 4 && a.SeriesKind == 1) {
            AddRow(list, Text(3, 60), 3);
        }
    } else if (a.PaneType == 3) {
        AddRow(list, Text(61, 330), 12);
    } else if (a.PaneType == 4) {
        AddRow(list, Text(61, 6), 4);
        AddRow(list, Text(61, 327), 6);
    }
    SelectListItemByData(list, a.Setting);
}

// A value in range, else the row of the fallback value.
qint32 InRangeOr(qint32 value, qint32 low, qint32 high, qint32 fallback)
{
    // The bounds belong to the range: with 1 to 12 and fallback 1, a colour of 12 stays 12 while 0
    // becomes 1. Without this an unset answer could leave the list with no matching row.
    return value >= low && value <= high ? value : fallback;
}

void ShowSettingPage(int page, const PaneWizardAnswers& a)
{
    const QString choose = Reversed(61, 10);
    switch (page) {
    case Page::Settings:
        ShowListPage(choose, true, [&a](platform::ListControl& list) { FillSettingsRows(list, a); });
        break;
    case Page::Colour:
        // The same condition stands in PaneWizardPageFormOf. If the setting doesn't fit the page,
        // nothing is drawn here and Next does nothing there. The other guarded cases work alike.
        if (a.Setting == 1) {
            ShowListPage(choose, true, [&a](platform::ListControl& list) {
                FillSection(list, 187, true, InRangeOr(a.Colour, 1, 12, 1));
            });
        }
        break;
    case Page::BarStyle:
        if (a.Setting == 2) {
            ShowListPage(choose, true, [&a](platform::ListControl& list) {
                AddRow(list, QStringLiteral("2d"), 1);
                AddRow(list, QStringLiteral("3d"), 2);
                SelectListItemByData(list, a.BarStyle);
            });
        }
        break;
    case Page::RateSource:
        if (a.Setting == 3) {
            ShowListPage(choose, true, [&a](platform::ListControl& list) {
                FillFinanceItemsList(8, list, false, false, a.RateSourceChoice);
                SelectListItemByData(list, a.RateSourceChoice);
            });
        }
        break;
    case Page::Currency:
        if (a.Setting == 4) {
            ShowListPage(choose, true,
                         [&a](platform::ListControl& list) { ReadCurrencies(list, false, false, a.CurrencyChoice); });
        }
        break;
    case Page::FundMeasure:
        if (a.Setting == 5) {
            ShowListPage(choose, true,
                         [&a](platform::ListControl& list) { FillSection(list, 170, true, a.FundMeasure); });
        }
        break;
    case Page::Period:
        if (a.Setting == 6) {
            ShowListPage(choose, true, [&a](platform::ListControl& list) {
                FillSection(list, 174, true, InRangeOr(a.Period, 0, 5, 0));
            });
        }
        break;
    case Page::FirstMonth:
        // No check of Setting is made for the month pages; PaneWizardPageFormOf likewise calls
        // them lists whatever the setting. The list argument goes unused because FillMonthList
        // fetches the list itself.
        ShowListPage(Reversed(61, 328), true, [&a](platform::ListControl&) { FillMonthList(a.FirstMonth); });
        break;
    case Page::LastMonth:
        ShowListPage(Reversed(61, 329), true, [&a](platform::ListControl&) { FillMonthList(a.LastMonth); });
        break;
    case Page::ChartStart:
        if (a.Setting == 9) {
            ShowListPage(choose, true, [&a](platform::ListControl& list) {
                FillSection(list, 173, true, InRangeOr(a.ChartStart, 0, 3, 0));
            });
        }
        break;
    case Page::Fund:
        if (a.Setting == 10) {
            // No fund is selected beforehand here, unlike on the settings page of a fund grid.
            ShowListPage(choose, true, [](platform::ListControl&) { FillSortedFundsList(); });
        }
        break;
    case Page::StartDate:
        ShowTextBoxPage(choose, FormatDate(a.ChartStartDate));
        break;
    case Page::WebAddress:
        if (a.Setting == 12) {
            ShowTextBoxPage(choose, a.WebAddress);
        }
        break;
    default:
        break;
    }
}

}  // namespace

bool IsSeriesPane(const PaneWizardAnswers& a)
{
    // Value 4 means a series both as a chart and as a table, but the two are separate answers, so
    // the type has to be tested with each.
    return (a.PaneType == 1 && a.ChartType == 4) || (a.PaneType == 2 && a.TableType == 4);
}

bool IsCategoryPickerPane(const PaneWizardAnswers& a)
{
    return (a.PaneType == 1 && (a.ChartType == 1 || a.ChartType == 2)) || (a.PaneType == 2 && a.TableType == 1);
}

bool IsFundGridPane(const PaneWizardAnswers& a)
{
    // A narrower case of IsSeriesPane. Code that treats fund grids differently has to ask this
    // first, as ListNext and ApplyPaneSetting do.
    return a.PaneType == 2 && a.TableType == 4 && a.SeriesKind == 6;
}

bool AsksBalanceDate(const PaneWizardAnswers& a)
{
    // The modes outside 3 to 5 need no number or date, and ListNext finishes at once for modes 1
    // and 2.
    return a.PaneType == 2 && a.TableType == 3 && a.BalanceDateMode >= 3 && a.BalanceDateMode <= 5;
}

PaneWizardPageForm PaneWizardPageFormOf(int page, const PaneWizardAnswers& a)
{
    using Form = PaneWizardPageForm;
    switch (page) {
    case Page::Choice:
    case Page::PaneType:
    case Page::Settings:
    case Page::FirstMonth:
    case Page::LastMonth:
        // These pages are lists whatever the answers are, so no condition is needed.
        return Form::List;
    case Page::Kind:
        // The web type is the one that asks for typed text on this page, just as ShowKindPage
        // draws it.
        if (a.PaneType == 3) {
            return Form::TextBox;
        }
        return a.PaneType == 1 || a.PaneType == 2 ? Form::List : Form::FrameOnly;
    case Page::Detail:
        return IsCategoryPickerPane(a) || IsSeriesPane(a) || (a.PaneType == 1 && a.ChartType == 3) ||
                       (a.PaneType == 2 && (a.TableType == 2 || a.TableType == 3 || a.TableType == 7))
                   ? Form::List
                   : Form::FrameOnly;
    case Page::Series:
        // Page Series has two uses: the items of a series pane, or the number or date of a
        // balances grid. The series pane is tested first, in the same order as in ShowSeriesPage.
        if (IsSeriesPane(a)) {
            return a.SeriesKind >= 1 && a.SeriesKind <= 6 ? Form::List : Form::FrameOnly;
        }
        return AsksBalanceDate(a) ? Form::TextBox : Form::FrameOnly;
    case Page::SecondCurrency:
        return IsSeriesPane(a) && a.SeriesKind == 1 ? Form::List : Form::FrameOnly;
    case Page::DownloadOffer:
        // Both answers to the offer are rows of a list, so the series kind makes no difference
        // here.
        return IsSeriesPane(a) ? Form::List : Form::FrameOnly;
    case Page::Colour:
        return a.Setting == 1 ? Form::List : Form::FrameOnly;
    case Page::BarStyle:
        return a.Setting == 2 ? Form::List : Form::FrameOnly;
    case Page::RateSource:
        return a.Setting == 3 ? Form::List : Form::FrameOnly;
    case Page::Currency:
        return a.Setting == 4 ? Form::List : Form::FrameOnly;
    case Page::FundMeasure:
        return a.Setting == 5 ? Form::List : Form::FrameOnly;
    case Page::Period:
        return a.Setting == 6 ? Form::List : Form::FrameOnly;
    case Page::ChartStart:
        return a.Setting == 9 ? Form::List : Form::FrameOnly;
    case Page::Fund:
        return a.Setting == 10 ? Form::List : Form::FrameOnly;
    case Page::StartDate:
        return Form::TextBox;
    case Page::WebAddress:
        return a.Setting == 12 ? Form::TextBox : Form::FrameOnly;
    default:
        return Form::FrameOnly;
    }
}

void ShowPaneWizardPage()
{
    // Comes before the choice of page, so that a page whose conditions don't hold still replaces
    // the one before it with an empty frame.
    BeginWizardPage();
    const PaneWizardAnswers& a = Answers();
    const int page = WizardState().Page;
    switch (page) {
    case Page::Choice:
        ShowChoicePage(a);
        break;
    case Page::PaneType:
        // Number 0 of the section is left out. The row values become PaneType in ListNext.
        ShowListPage(Text(61, 184), true,
                     [&a](platform::ListControl& list) { FillSection(list, 175, false, a.PaneType); });
        break;
    case Page::Kind:
        ShowKindPage(a);
        break;
    case Page::Detail:
        ShowDetailPage(a);
        break;
    case Page::Series:
        ShowSeriesPage(a);
        break;
    case Page::SecondCurrency:
        if (IsSeriesPane(a) && a.SeriesKind == 1) {
            ShowCurrencyChoiceList(Reversed(61, 4));
        }
        break;
    case Page::DownloadOffer:
        if (IsSeriesPane(a)) {
            ShowDownloadOfferPage();
        }
        break;
    default:
        // The pages of the setting branch, from Settings onwards, are handled together.
        ShowSettingPage(page, a);
        break;
    }
}

void PlacePaneWizardControls(int page)
{
    const bool textBox = page == Page::StartDate || page == Page::WebAddress ||
                         (page == Page::Kind && Answers().PaneType == 3);
    if (textBox) {
        // Uses the line that ShowTextBoxPage stored when it wrote the page's text; nothing is
        // written again here.
        PlaceWizardTextBoxAtLine();
    } else if ((page >= Page::Choice && page <= Page::DownloadOffer) || (page >= Page::Settings && page <= Page::Fund)) {
        // The list goes back to three lines below the top, the same place ShowListPage gives it
        // when placed is true.
        PlaceWizardList(0, 3);
    }
}

void ShowSeriesKindList()
{
    const qint32 kind = Answers().SeriesKind;
    ShowListPage(Reversed(61, 10), false, [kind](platform::ListControl& list) {
        // The rows are not in the order of the series kinds: the second row is kind 4, the third
        // kind 2. Code has to go by a row's value and never by its position.
        AddRow(list, Reversed(0, 41), 1);
        AddRow(list, Reversed(0, 42), 4);
        AddRow(list, Reversed(0, 43), 2);
        AddRow(list, Reversed(0, 44), 3);
        AddRow(list, Reversed(0, 45), 5);
        AddRow(list, Reversed(0, 46), 6);
        SelectListItemByData(list, kind);
    });
}

void ShowSeriesItemList(const QString& text, qint32 seriesKind, bool withOtherRow)
{
    // Copied before the fill, so the rows are built from the value held when the page was asked
    // for.
    const qint32 preselect = Answers().SeriesPreselect;
    ShowListPage(text, false, [=](platform::ListControl& list) {
        if (seriesKind == 4 || seriesKind == 5) {
            FillFinanceItemsList(seriesKind, list, false, true, preselect);
        } else if (seriesKind == 6) {
            // Fills the same popup list by itself and leaves it without a selection, so the
            // preselected item has no effect for funds.
            FillSortedFundsList();
        } else if (seriesKind == 2 || seriesKind == 3) {
            FillFinanceDataList(seriesKind, Settings().CountryID, list, false, 0, false);
            list.clearSelection();
        }
        if (withOtherRow) {
            // Added last, so it stands below the series. Its value is the one Wizard13_Click
            // watches for, and a click on it replaces these rows with the wider list.
            AddOtherItem(list);
        }
    });
}

void ShowCurrencyChoiceList(const QString& text)
{
    const qint32 preselect = Answers().SeriesPreselect;
    // Serves both the first and the second currency of a pair; the caller's text is the one
    // difference, and the same preselected value is used for both.
    ShowListPage(text, false,
                 [preselect](platform::ListControl& list) { ReadCurrencies(list, false, true, preselect); });
}

void ShowDownloadOfferPage()
{
    const PaneWizardAnswers& a = Answers();
    BeginWizardPage();
    // Two texts stand above the list here, so ShowListPage, which writes a single one, can't be
    // used. y carries the position from the first text to the second.
    int y = 0;
    WriteWizardText(y, Text(61, a.SeriesStatus == 12 ? 199 : 197));
    WriteWizardText(y, Text(61, 198));
    platform::ListControl& list = List();
    list.clear();
    // Value 1 is the yes that SchedulePaneSeriesDownload looks for; with 2 no request is made.
    AddRow(list, Text(188, 1), 1);
    AddRow(list, Text(188, 2), 2);
    SelectListItemByData(list, a.ScheduleDownload);
    MainWindow()->ShowPopupRows(0);
    ShowWizardList();
}

void FillMonthList(qint32 monthNumber)
{
    platform::ListControl& list = List();
    list.clear();
    // Offers up to 13 months, six on either side of the given one. Numbers of 0 and below are
    // skipped, so month number 3 gives the rows 1 to 9.
    for (qint32 m = monthNumber - 6; m <= monthNumber + 6; ++m) {
        if (m <= 0) {
            continue;
        }
        // A month number is 12 times the year plus the month counted from 0. For 305 the year is
        // 25 and the month 305 - 300 + 1 = 6, shown as 6/25; for 24 the year is 2 and the month 1,
        // shown as 1/02.
        const qint32 year = m / 12;
        const qint32 month = m - 12 * year + 1;
        QString yearText = QString::number(year);
        // Pads a year of one digit to two, so that year 5 reads 05.
        if (yearText.size() == 1) {
            yearText.prepend(QLatin1Char('0'));
        }
        const int row = list.addItem(QString::number(month) + QLatin1Char('/') + yearText, m);
        // The given month is selected by its number. If that number is 0 or less it has no row,
        // and nothing is selected.
        if (m == monthNumber) {
            list.setSelected(row, true);
        }
    }
}

void FillSortedFundsList()
{
    // The sorting takes place in a separate shared list and the finished rows are copied over. The
    // popup list, which other pages fill in an order of their own, is thus not switched to
    // sorting.
    platform::ListControl& sorted = DataStore().ListSorted;
    sorted.setSorted(true);
    FillKupotGemelCombo(sorted, true, 0);
    platform::ListControl& list = List();
    list.clear();
    CopyListItems(sorted, list, 0);
    // Leaves no row selected, so a caller that wants one has to select it after this call.
    list.clearSelection();
}
