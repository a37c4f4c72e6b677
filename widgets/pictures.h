// The program's pictures: SVG files in the Qt resource file, rendered to
// pixmaps at the size a control needs, and the font of every window.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>

// The picture ":/pictures/<name>.svg" at size, or at the SVG's own size.
QPixmap Picture(const QString& name, QSize size = {});

// 微软雅黑 where it is installed, otherwise a CJK font of the system.
QString AppFontFamily();
// The application's font family at a size in pixels.
QFont AppFont(int pixelSize, bool bold = false);

// The sky blue of the main window's border and the program's pictures.
inline constexpr QRgb SkyBlue = 0xFFA6CAF0;
