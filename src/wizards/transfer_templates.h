// Import and export templates: the answers of a finished transfer kept under
// a name in the settings table (import 250 to 269, export 270 to 289, one
// record each, the text in DefSTR), so that the transfer runs again without
// its pages. The two text forms, their storage, listing, naming and loading,
// and the name and action pages of the template route.
//
// A template text is a row of fields, each followed by "|": the version "1",
// the name, then by form:
//   import: start choice (1 memo, 2 file), [memo number, memo record | path],
//           file type, table part, the column ids of LS(1), "X",
//           [column widths (type 9) | cell range (type 2)]
//   export: table part, "W", file type, [path (not the printer)],
//           the column ids of LS(1), "X"
// The table part is the table code and the selection that code needs.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// SaveTemplateRecord's and the saves' results.
inline constexpr quint8 kTemplateSaved = 0;
inline constexpr quint8 kTemplateTableNotOpened = 1;
inline constexpr quint8 kTemplateRangeFull = 2;
// Ours: a path, column-width text or cell range holds "|", which would cut
// the template into wrong fields.
inline constexpr quint8 kTemplateFieldHoldsBar = 3;

// The loads' results: 0 runs; 3 refused (a memo import template, an export
// template marked "P"); 5 empty, version 0 or below, or not a source this
// program writes; 6 a newer version.
inline constexpr quint8 kTemplateRuns = 0;
inline constexpr quint8 kTemplateRefused = 3;
inline constexpr quint8 kTemplateEmpty = 5;
inline constexpr quint8 kTemplateNewer = 6;

inline constexpr qint32 kImportTemplateFirstId = 250;
inline constexpr qint32 kExportTemplateFirstId = 270;
inline constexpr int kTemplatesPerWizard = 20;

// The first DefID of the running wizard's range (import: kind 2).
qint32 TemplateRangeStart();

// The table part of ExportState().TransferTableCode with its trailing "|".
QString BuildTableSelectionText();
// The texts of the finished run, from the wizard state.
QString BuildImportTemplateText();
QString BuildExportTemplateText();
// Build and store; TemplateSaveResult is left to the caller.
quint8 SaveImportTemplate();
quint8 SaveExportTemplate();
// Into the lowest free DefID of the running wizard's range, in one opening
// of Def; nothing written when all 20 are used.
quint8 SaveTemplateRecord(const QString& text);

// The running wizard's templates with a name, counted; with show, listed in
// LS(0) by name (ItemData the DefID), the one chosen last selected, else the
// first, and LS(0) shown.
int ListTemplates(bool show);

QString GetTemplateName(const QString& text);
// The text with its second field replaced; every field after it kept as it
// is. Empty when the text has fewer than two "|".
QString ReplaceTemplateName(const QString& text, const QString& name);

// The text cut at each "|": empty pieces kept, the final "|" giving no extra
// piece, a last field without its "|" still a piece.
QStringList SplitTemplateText(const QString& text);
// Piece n (from 1) applied to the wizard state and the screen selection.
void ApplyImportTemplateField(const QString& piece, int n);
void ApplyExportTemplateField(const QString& piece, int n);
// A whole text applied piece by piece (LS(1) cleared first), then judged.
quint8 ApplyImportTemplateText(const QString& text);
quint8 ApplyExportTemplateText(const QString& text);
// The template chosen last (setting 302 or 303) read from Def and applied.
quint8 LoadImportTemplate();
quint8 LoadExportTemplate();

// Next on a name page: the name must not be blank or hold "|" (a message
// otherwise).
bool CheckTemplateName();
void ShowTemplateNamePage(const QString& name);
// The action rows: use (1), rename (4), duplicate (9), delete (2).
void ShowTemplateActions();
