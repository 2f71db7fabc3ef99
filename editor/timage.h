#pragma once

#include <QImage>
#include <QWidget>

namespace tlm {

// A picture holder on a page: with AutoSize on it takes its picture's natural size (0 x 0 while it
// holds none), with Stretch on it draws the picture scaled to its own size, otherwise at natural
// size from its top-left corner.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    // Loads a picture (readPictureFile()). Raises TError (with the precise
    // cause) when the file is none; the picture held so far then stays.
    void loadFromFile(const QString& path);
    // As loadFromFile() while the control is in sight. Out of sight (on a
    // page not shown) only the picture's size is read now, with the same
    // checks and messages, and its pixels when it is first drawn or asked
    // for; pixels that turn out unreadable then are drawn as no picture.
    void loadFromFileWhenDrawn(const QString& path);
    void setPicture(const QImage& picture);
    const QImage& picture() const;

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    bool stretch() const { return m_stretch; }
    void setStretch(bool on);
    // A stretched picture drawn smoothly rather than pixel by pixel, as a
    // screensaver draws a picture scaled to its screen.
    bool smooth() const { return m_smooth; }
    void setSmooth(bool on)
    {
        m_smooth = on;
        update();
    }

    // The picture as last drawn on the widget's surface, for checks.
    QImage rendered() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void adjustSize();

    // The picture, or the file it is read from when first needed, and its size.
    mutable QImage m_picture;
    mutable QString m_unreadFile;
    QSize m_unreadSize;
    bool m_autoSize = false;
    bool m_stretch = false;
    bool m_smooth = false;
};

} // namespace tlm
