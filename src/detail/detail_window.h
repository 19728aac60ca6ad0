// The detail window's size, title, frame and background, the action's sign
// and the pictures it loads from the program folder.
#pragma once

#include <QImage>
#include <QString>

class OVCanvas;

void SetDetailWindowSize();
QString GetDetailWindowTitle();
void DrawDetailFrame(const QString& title);
void TileImage(OVCanvas& canvas, int width, int height, const QImage& image, int marginX, int marginY, int limitX,
               int limitY);
void DrawActionSign();

void LoadPictures();
void LoadDetailWindowBackground();
void LoadKeyboardBackground();
// The picture file of the program folder into image; false (image
// unchanged) for a missing or unreadable file or a name that is not a plain
// file name of that folder.
bool LoadPictureFile(QImage& image, const QString& name);
// A plain file name: no folder separator, not "." or "..".
bool IsPlainPictureName(const QString& name);
// A person's picture number: digits only.
bool IsPlainPictureNumber(const QString& text);
