/*
 * Replaces the single tab bar of QTabWidget with a strip of wrapped rows. The built-in bar is
 * hidden but still holds the texts, enabled flags and current index, which the strip reads afresh
 * whenever it paints or hit-tests. Tabs are packed into rows by measured width, then the current
 * row is moved to the bottom for display. A click only sets the current index; the resulting
 * change signal leads to relayout(), as do changes of size, font, style and tab count. That step
 * resizes the strip and has the base class place the pages below it.
 */
#include "app/pagecontrol.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QToolTip>

namespace tlm {

// Draws and hit-tests the rows of tabs above the pages.
class TabRows : public QWidget {
public:
    explicit TabRows(TPageControl* owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        setMouseTracking(true);
    }

    // Row order on screen: the row of the current tab last (next to the pane).
    QList<QList<int>> screenRows() const
    {
        QList<QList<int>> rows = m_owner->rows();
        const int current = m_owner->currentIndex();
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].contains(current)) {
                // With rows {0,1}, {2,3}, {4,5} and tab 2 current, the order becomes {0,1}, {4,5},
                // {2,3}. The list changes under the loop, so the loop must end here.
                rows.append(rows.takeAt(r));
                break;
            }
        return rows;
    }

    // Where each tab stands, by index.
    QList<QRect> tabRects() const
    {
        // Indexed by tab, not by screen position, so painting and hit-testing share one geometry
        // whatever the row order.
        QList<QRect> rects(m_owner->count());
        const QList<QList<int>> rows = screenRows();
        const int h = m_owner->rowHeight();
        for (int r = 0; r < rows.size(); ++r) {
            int natural = 0;
            for (int i : rows[r])
                natural += m_owner->tabSize(i).width();
            // Tabs of a full row share the spare width, as on the classic page control.
            const int spare = rows.size() > 1 ? qMax(0, width() - natural) : 0;
            int x = 0;
            for (int k = 0; k < rows[r].size(); ++k) {
                const int i = rows[r][k];
                int w = m_owner->tabSize(i).width() + spare / int(rows[r].size());
                // The last tab takes what the integer division left over, so the row ends flush.
                // At width 301, three tabs of 80 leave 61 spare: two become 100 wide and the last
                // 101. A single row keeps its natural widths.
                if (rows.size() > 1 && k == rows[r].size() - 1)
                    w = width() - x;
                rects[i] = QRect(x, r * h, w, h);
                x += w;
            }
        }
        return rects;
    }

    // Returns -1 where no tab stands, such as right of the last tab in a single row; callers must
    // check for it.
    int indexAt(const QPoint& pos) const
    {
        const QList<QRect> rects = tabRects();
        for (int i = 0; i < rects.size(); ++i)
            if (rects[i].contains(pos))
                return i;
        return -1;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int current = m_owner->currentIndex();
        const QList<QRect> rects = tabRects();
        for (int i = 0; i < rects.size(); ++i) {
            QStyleOptionTab opt;
            opt.initFrom(this);
            opt.shape = QTabBar::RoundedNorth;
            opt.rect = rects[i];
            opt.text = m_owner->tabText(i);
            // initFrom() copies the strip's own state into every option, so focus, selection and
            // enabling are then set for each tab.
            opt.state &= ~QStyle::State_HasFocus;
            if (i == current)
                opt.state |= QStyle::State_Selected;
            if (!m_owner->isTabEnabled(i))
                opt.state &= ~QStyle::State_Enabled;
            opt.position = QStyleOptionTab::Middle;
            style()->drawControl(QStyle::CE_TabBarTab, &opt, &p, this);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const int i = indexAt(event->position().toPoint());
        if (i >= 0 && m_owner->isTabEnabled(i))
            m_owner->setCurrentIndex(i);
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const int i = indexAt(help->pos());
            if (i >= 0 && !m_owner->tabToolTip(i).isEmpty())
                QToolTip::showText(help->globalPos(), m_owner->tabToolTip(i), this);
            else
                QToolTip::hideText();
            // Reporting the event as handled keeps QWidget from showing a tooltip of its own.
            return true;
        }
        return QWidget::event(event);
    }

private:
    TPageControl* m_owner;
};

TPageControl::TPageControl(QWidget* parent)
    : QTabWidget(parent)
    , m_rows(new TabRows(this))
{
    tabBar()->hide();
    // A new current tab may lie in another row, which then has to move next to the pages.
    connect(this, &QTabWidget::currentChanged, this, [this] { relayout(); });
}

QSize TPageControl::tabSize(int index) const
{
    // An entry measured for another text (a tab inserted or removed before
    // it, or renamed) is measured again.
    if (m_tabSizes.size() != count())
        m_tabSizes.resize(count());
    MeasuredTab& tab = m_tabSizes[index];
    const QString text = tabText(index);
    if (!tab.size.isValid() || tab.text != text)
        tab = {text, measureTab(text)};
    return tab.size;
}

QSize TPageControl::measureTab(const QString& text) const
{
    // As QTabBar sizes a tab: text plus the style's spacing and frame.
    QStyleOptionTab opt;
    opt.initFrom(this);
    opt.shape = QTabBar::RoundedNorth;
    opt.text = text;
    const QFontMetrics fm = fontMetrics();
    const QSize contents(fm.horizontalAdvance(opt.text) +
                             style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this),
                         fm.height() +
                             style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, this));
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, contents, this);
}

int TPageControl::rowHeight() const
{
    // One height serves every row, taken from the first tab; the fallback covers a control without
    // tabs.
    return count() > 0 ? tabSize(0).height() : fontMetrics().height() + 10;
}

QList<QList<int>> TPageControl::rows() const
{
    QList<QList<int>> rows;
    const int available = qMax(1, width() - 4);
    int used = 0;
    for (int i = 0; i < count(); ++i) {
        const int w = tabSize(i).width();
        // Fills rows greedily in index order. With 300 available, tabs of 120, 100 and 90 give
        // {0,1}, {2}, because 220 + 90 exceeds 300. A tab wider than the control gets a row to
        // itself, and no row is ever empty; without tabs the list is.
        if (rows.isEmpty() || (used + w > available && !rows.last().isEmpty())) {
            rows.append(QList<int>());
            used = 0;
        }
        rows.last().append(i);
        used += w;
    }
    return rows;
}

void TPageControl::initStyleOption(QStyleOptionTabWidgetFrame* option) const
{
    QTabWidget::initStyleOption(option);
    // The base class derives the page area from this option, so it must carry the height of the
    // wrapped rows in place of the hidden bar's.
    const int height = int(rows().size()) * rowHeight();
    option->tabBarSize = QSize(width(), height);
    option->tabBarRect = QRect(0, 0, width(), height);
}

void TPageControl::relayout()
{
    const int height = int(rows().size()) * rowHeight();
    m_rows->setGeometry(0, 0, width(), height);
    m_rows->raise();
    m_rows->update();
    // Makes the base class place the pages again although the size is unchanged. The base method
    // is called directly, since this class's resizeEvent() would call relayout() again without
    // end.
    QResizeEvent event(size(), size());
    QTabWidget::resizeEvent(&event);
}

void TPageControl::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    relayout();
}

void TPageControl::changeEvent(QEvent* event)
{
    QTabWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // tabSize() compares only the text, so sizes measured with the old font or style would
        // otherwise be kept.
        m_tabSizes.clear();
        relayout();
    }
}

void TPageControl::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    relayout();
}

void TPageControl::tabRemoved(int index)
{
    QTabWidget::tabRemoved(index);
    relayout();
}

} // namespace tlm
