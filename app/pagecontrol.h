#pragma once

#include <QTabWidget>

namespace tlm {

class TabRows;

// A page control whose tabs wrap into several rows when they do not fit one,
// the row of the current page standing next to the pages. Pages are added
// and read through the usual QTabWidget interface.
class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    // The tab rows as laid out for the current width, each a list of indices.
    QList<QList<int>> rows() const;
    int rowHeight() const;

protected:
    void changeEvent(QEvent* event) override;
    void initStyleOption(QStyleOptionTabWidgetFrame* option) const override;
    void resizeEvent(QResizeEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    friend class TabRows;
    QSize tabSize(int index) const;
    QSize measureTab(const QString& text) const;
    void relayout();

    TabRows* m_rows;
    // Each tab's size with the text it was measured for; measuring shapes
    // the text, and painting and hit-testing ask for every tab's size.
    struct MeasuredTab {
        QString text;
        QSize size;
    };
    mutable QList<MeasuredTab> m_tabSizes;
};

} // namespace tlm
