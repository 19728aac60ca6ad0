// The file page of the import wizard (page 1) and the export wizard
// (page 7): the wizard's text box for the path, beside it at the left a
// header of two stacked boxes (the file-type filter above, the drive button
// below), and LS(0) below them listing the current folder as a small tree:
// the drive (the root of the mount that holds the folder), each folder of
// the path one blank further in, then the subfolders ("<name>") and the
// files of the folder one level deeper. Paths use "/"; names beginning with
// "." are hidden and not listed.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The filter's extension text: 0 "*.*", then "txt", "qif", "xml", "docx",
// "sqlite", "xlsx", "ofx"; empty outside 0 to 7.
QString ChooserFilterText(quint8 filter);
// The extension of ExchangeState().ChooserFilter.
QString SetChooserExtension();

// The drives' roots as the runtime walks them, each ending in "/".
QStringList ChooserDriveRoots();
// The longest of the roots that holds the folder; empty when none does.
QString MountRootOf(const QString& folder, const QStringList& roots);

// The page's text, the listing (files only with listFiles), the text box
// beside the header (its text kept), the header.
void ShowFileChooser(bool listFiles);
void DrawChooserHeader();
// A press on the header: the filter box above its middle, the drive button
// below.
void FileChooserClick(int x, int y);
void NextChooserFilter();
void NextChooserDrive(int x, int y, bool listFiles);
// A press on a row of the listing: a path part or the drive, a subfolder or
// ".." shows that folder; a file goes into the text box with its folder.
void FileChooserListClick(bool showFiles);
