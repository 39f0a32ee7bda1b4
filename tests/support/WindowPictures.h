#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

// Lets a change's posted events (layouts, palettes, style sheets) take effect.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The window drawn at two device pixels to the point, where even a caption's strokes are
// wide enough for their middle to show the text's own colour.
inline QImage pictureAtTwice(QWidget &window)
{
    QImage image(window.size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(window.palette().color(QPalette::Window));
    window.render(&image);
    return image;
}

// The widget's picture as it is on screen, one device pixel per pixel.
inline QImage grabbedPicture(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
