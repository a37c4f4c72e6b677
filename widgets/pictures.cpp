// Pictures are rendered once per name and size and kept in Qt's pixmap
// cache; the windows ask for the same few pictures again and again.
#include "widgets/pictures.h"

#include <QFontDatabase>
#include <QPixmapCache>
#include <QPainter>
#include <QSvgRenderer>

QPixmap Picture(const QString& name, QSize size)
{
    // E.g. "button_up@75x25"; a default size gives "@-1x-1", under which the render at the SVG's
    // own size is then cached.
    const QString key = name + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height());
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(name));
    // A missing or invalid SVG gives a null pixmap, which is not cached, so the file is tried
    // again on every call.
    if (!renderer.isValid())
        return {};
    if (size.isEmpty())
        size = renderer.defaultSize();
    picture = QPixmap(size);
    // The pixmap starts transparent so areas the SVG leaves unpainted stay see-through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    painter.end();
    QPixmapCache::insert(key, picture);
    return picture;
}

QString AppFontFamily()
{
    // The family is chosen on the first call only and kept for the program's life.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* name : {"Microsoft YaHei", "微软雅黑", "Noto Sans CJK SC", "Source Han Sans SC",
                                 "WenQuanYi Micro Hei", "Noto Sans CJK TC", "Noto Sans CJK JP"}) {
            const QString wanted = QString::fromUtf8(name);
            if (installed.contains(wanted))
                return wanted;
        }
        // Without a named family, the first installed family that supports Simplified Chinese is
        // taken, then the default font's.
        for (const QString& candidate : installed)
            if (QFontDatabase::writingSystems(candidate).contains(QFontDatabase::SimplifiedChinese))
                return candidate;
        return QFont().family();
    }();
    return family;
}

QFont AppFont(int pixelSize, bool bold)
{
    QFont font(AppFontFamily());
    // Sizes are in pixels, not points.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
