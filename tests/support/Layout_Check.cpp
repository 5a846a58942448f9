/*
 * Inspects a shown window the way a user would see it and collects each layout fault as a kind, a
 * widget path and a detail. CheckLayout builds a TChecker, which first compares the window's frame
 * with the screen. It then walks the widget tree depth first. For each visible child it checks
 * position, caption and height, and reads the cells of any table view. After a parent's children
 * have been walked, it compares those siblings for overlaps. Problems are kept in the order found,
 * and DescribeLayoutProblems turns them into one failure message.
 */
#include "support/Layout_Check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

namespace tessaran::test {
namespace {

// Mnemonic marks are removed so that widths are measured on the drawn text. "Save && &Quit"
// becomes "Save \x01 &Quit", then "Save \x01 Quit", then "Save & Quit". The placeholder keeps
// doubled ampersands from being removed with the single ones.
QString PlainCaption(QString text)
{
    // A mnemonic's ampersand is not drawn; a doubled one is drawn once.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The widest line of a caption as the widget's font draws it.
int TextWidth(const QFontMetrics &metrics, const QString &text)
{
    // A caption with several lines is as wide as its widest line. "&Open\nClose all" measures the
    // larger of "Open" and "Close all".
    int widest = 0;
    for (const QString &line : PlainCaption(text).split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Builds the slash-joined path used in reports by walking up to and including the top-level
// window. An unnamed widget is shown by its class name, so a named button in an unnamed group box
// reads "MainForm/QGroupBox/okButton".
QString WidgetPath(const QWidget *widget)
{
    QStringList parts;
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QString name = w->objectName();
        parts.prepend(name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name);
    }
    return parts.join(QLatin1Char('/'));
}

// Qt's own composite widgets lay out their parts themselves (a scroll area's
// bars over its viewport, a spin box's line edit); their parts are named
// "qt_..." or belong to such a widget.
bool IsQtInternal(const QWidget *widget)
{
    // The parent test covers parts placed directly inside a spin box, combo box, button or tab
    // bar, even when those parts carry no "qt_" name.
    if (widget->objectName().startsWith(QLatin1String("qt_")))
        return true;
    const QWidget *parent = widget->parentWidget();
    return parent
        && (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent)
            || qobject_cast<const QAbstractButton *>(parent) || qobject_cast<const QTabBar *>(parent));
}

// A tool button with neither picture nor arrow shows its caption alone;
// its size hint still holds the room of a picture it does not have.
bool TextOnlyToolButton(const QWidget *widget)
{
    // All four conditions must hold. A tool button with an icon or an arrow keeps its normal size
    // hint and caption rule.
    const auto *tool = qobject_cast<const QToolButton *>(widget);
    return tool && tool->icon().isNull() && tool->arrowType() == Qt::NoArrow && !tool->text().isEmpty();
}

// A child of a scroll area's viewport may lie outside the visible part:
// the user scrolls to it.
bool InsideScrolledContent(const QWidget *widget)
{
    // The walk starts at the parent, so the widget that is itself a viewport is not exempted. It
    // stops before the window, so widgets above a scroll area stay checked.
    for (const QWidget *w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *above = w->parentWidget();
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(above))
            if (area->viewport() == w)
                return true;
    }
    return false;
}

// Runs every check for one window and gathers the problems. options_ is a reference, so the
// options must outlive Run; CheckLayout keeps the checker within one expression for this reason.
class TChecker {
public:
    TChecker(const QWidget *window, const TLayoutCheckOptions &options)
        : window_(window), options_(options)
    {
    }

    // The screen check comes first, so an "outside" problem for the window itself always heads the
    // list.
    std::vector<TLayoutProblem> Run()
    {
        CheckScreen();
        CheckTree(window_);
        return problems_;
    }

private:
    const QWidget *window_;
    const TLayoutCheckOptions &options_;
    std::vector<TLayoutProblem> problems_;

    // The path is built when the problem is reported, so it names the widget as it is at that
    // moment.
    void Report(const QString &kind, const QWidget *widget, const QString &detail)
    {
        problems_.push_back({kind, WidgetPath(widget), detail});
    }

    static QString Size(const QSize &size)
    {
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    }
    static QString Rect(const QRect &rect)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }

    void CheckScreen()
    {
        // An empty Screen option falls back to the window's own screen. If the window has none,
        // the primary screen is used. Only the available area counts, so a taskbar's room is
        // excluded.
        QRect screen = options_.Screen;
        if (screen.isEmpty()) {
            const QScreen *shown = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
            screen = shown->availableGeometry();
        }
        // frameGeometry includes the title bar and borders, so a window whose client area fits but
        // whose frame does not is still reported.
        const QRect frame = window_->frameGeometry();
        if (!screen.contains(frame))
            Report(QStringLiteral("outside"), window_,
                   QStringLiteral("window %1 does not fit the screen %2").arg(Rect(frame), Rect(screen)));
    }

    bool ElidedAllowed(const QWidget *widget) const
    {
        return options_.ElidedAllowed.contains(widget->objectName());
    }

    void CheckTree(const QWidget *parent)
    {
        // Only visible, non-window children go into the sibling list. Qt's internal parts are kept
        // in it and filtered later, in CheckOverlaps.
        std::vector<const QWidget *> shown;
        for (QObject *child : parent->children()) {
            auto *widget = qobject_cast<const QWidget *>(child);
            if (!widget || widget->isWindow() || !widget->isVisible())
                continue;
            shown.push_back(widget);
            // Qt's internal parts skip these three checks, but their own children are still walked
            // and a table view among them is still read.
            if (!IsQtInternal(widget)) {
                CheckInsideParent(widget);
                CheckCaption(widget);
                CheckSqueezed(widget);
            }
            if (const auto *view = qobject_cast<const QTableView *>(widget))
                CheckTableTexts(view);
            // Recursion happens before this parent's overlap check, so the problems of deeper
            // widgets appear ahead of overlaps among their ancestors.
            CheckTree(widget);
        }
        CheckOverlaps(parent, shown);
    }

    bool Floating(const QWidget *widget) const { return options_.Floating.contains(widget->objectName()); }

    void CheckInsideParent(const QWidget *widget)
    {
        // Content under a scroll area's viewport may extend beyond its parent, since the user
        // scrolls to it.
        if (InsideScrolledContent(widget))
            return;
        if (Floating(widget)) {
            // Parked wholly off its parent, it is clipped away: nothing shows.
            if (!widget->parentWidget()->rect().intersects(widget->geometry()))
                return;
            // A floating widget is measured against the window rather than its parent, by mapping
            // its top-left corner into window coordinates.
            const QRect inWindow(widget->mapTo(window_, QPoint(0, 0)), widget->size());
            if (!window_->rect().contains(inWindow))
                Report(QStringLiteral("outside"), widget,
                       QStringLiteral("at %1, the window is %2").arg(Rect(inWindow), Size(window_->size())));
            return;
        }
        // The parent's rect starts at 0,0, and geometry is in the parent's coordinates, so the two
        // can be compared directly.
        const QRect area = widget->parentWidget()->rect();
        if (!area.contains(widget->geometry()))
            Report(QStringLiteral("outside"), widget,
                   QStringLiteral("at %1, its parent is %2").arg(Rect(widget->geometry()), Size(area.size())));
    }

    void CheckOverlaps(const QWidget *parent, const std::vector<const QWidget *> &shown)
    {
        // Composite widgets place their own parts on top of each other.
        if (qobject_cast<const QAbstractScrollArea *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent)
            || qobject_cast<const QComboBox *>(parent) || qobject_cast<const QStackedWidget *>(parent)
            || qobject_cast<const QAbstractButton *>(parent) || qobject_cast<const QTabBar *>(parent))
            return;
        // Each unordered pair is tested once. A problem is reported against whichever sibling
        // comes first in the children order, naming the other in the detail. For example, a widget
        // at 0,0 100x30 and one at 0,20 100x30 share 0,20 100x10.
        for (size_t i = 0; i < shown.size(); ++i) {
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const QWidget *a = shown[i];
                const QWidget *b = shown[j];
                if (IsQtInternal(a) || IsQtInternal(b))
                    continue;
                if (options_.Overlays.contains(a->objectName()) || options_.Overlays.contains(b->objectName())
                    || Floating(a) || Floating(b))
                    continue;
                const QRect common = a->geometry().intersected(b->geometry());
                if (!common.isEmpty())
                    Report(QStringLiteral("overlap"), a,
                           QStringLiteral("covers %1 over %2").arg(WidgetPath(b), Rect(common)));
            }
        }
    }

    // A box or button shorter than the least it needs shows only a sliver.
    void CheckSqueezed(const QWidget *widget)
    {
        // Only editable boxes and buttons are checked. Labels and containers may be shorter than
        // their hints.
        if (!(qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
              || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractButton *>(widget)))
            return;
        // The minimum size hint is used, not the size hint, so that only real loss of content
        // counts.
        QSize least = widget->minimumSizeHint();
        if (TextOnlyToolButton(widget))
            least.setHeight(widget->fontMetrics().height());
        // One pixel of shortfall is tolerated. With a need of 24, a height of 23 passes and a
        // height of 22 is reported. An invalid hint, with a negative dimension, skips the check.
        if (least.isValid() && widget->height() + 1 < least.height())
            Report(QStringLiteral("squeezed"), widget,
                   QStringLiteral("%1 high, needs %2").arg(widget->height()).arg(least.height()));
    }

    void CheckCaption(const QWidget *widget)
    {
        if (ElidedAllowed(widget))
            return;
        // The metrics come from the widget's own font, so any font a style sheet or form sets on
        // that widget is honoured.
        const QFontMetrics metrics = widget->fontMetrics();
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            if (label->text().isEmpty())
                return;
            // The label's margin is applied on every side, on top of the contents rect, to give
            // the room the text is drawn in.
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                               -label->margin());
            // Wrapped and rich-text labels cannot be measured line by line with font metrics, so
            // they take the branch below.
            if (label->wordWrap() || Qt::mightBeRichText(label->text())) {
                // For wrapped text the question is height: how tall the label must be at its
                // current width.
                const int needed = label->heightForWidth(label->width());
                if (label->wordWrap() && needed > label->height() + 1)
                    Report(QStringLiteral("cut"), widget,
                           QStringLiteral("\"%1\" needs %2 px of height, has %3")
                               .arg(label->text().left(40))
                               .arg(needed)
                               .arg(label->height()));
                // Unwrapped rich text is laid out in a margin-free document in the label's font.
                // Its ideal width is the width of its longest unbroken line.
                if (!label->wordWrap()) {
                    QTextDocument document;
                    document.setDefaultFont(label->font());
                    document.setDocumentMargin(0);
                    document.setHtml(label->text());
                    if (document.idealWidth() > room.width() + 1)
                        Report(QStringLiteral("cut"), widget,
                               QStringLiteral("\"%1\" needs %2 px, has %3")
                                   .arg(label->text().left(40))
                                   .arg(int(document.idealWidth()))
                                   .arg(room.width()));
                }
                return;
            }
            // Plain text is checked in both directions. The widest line must fit the room's width,
            // and the line count times the font height must fit its height. For example, two lines
            // at a font height of 15 need 30 px.
            const int needed = TextWidth(metrics, label->text());
            const int lines = int(label->text().count(QLatin1Char('\n'))) + 1;
            if (needed > room.width() + 1 || lines * metrics.height() > room.height() + 1)
                Report(QStringLiteral("cut"), widget,
                       QStringLiteral("\"%1\" needs %2 px, has %3").arg(label->text(), QString::number(needed),
                                                                         Size(room.size())));
            return;
        }
        if (const auto *box = qobject_cast<const QGroupBox *>(widget)) {
            if (box->title().isEmpty())
                return;
            // The title and, on a checkable box, its tick box, inset from
            // the frame's corners.
            int needed = TextWidth(metrics, box->title()) + 16;
            if (box->isCheckable())
                needed += box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) + 4;
            if (needed > box->width())
                Report(QStringLiteral("cut"), widget,
                       QStringLiteral("title \"%1\" needs %2 px, has %3")
                           .arg(box->title())
                           .arg(TextWidth(metrics, box->title()))
                           .arg(box->width()));
            return;
        }
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            if (button->text().isEmpty())
                return;
            int needed = 0;
            int room = button->width();
            // The needed width is worked out in one of three ways, depending on how the button
            // draws its caption. The result is compared with the button's width, allowing one
            // pixel.
            if (TextOnlyToolButton(button)) {
                // Drawn as its text alone, without the room of a picture.
                const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
                needed = TextWidth(metrics, button->text()) + 2 * frame;
            } else if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button)
                       || qobject_cast<const QToolButton *>(button)) {
                // Check boxes, radio buttons and tool buttons with icons lay out an indicator or
                // icon beside the text, so their full size hint is what must fit.
                needed = button->sizeHint().width();
            } else {
                // A push button's hint carries a minimum width; what must fit
                // is the text and icon inside the style's margins.
                const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
                const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
                needed = TextWidth(metrics, button->text()) + margin + 2 * frame;
                // An icon adds its set size plus 4 px of spacing.
                if (!button->icon().isNull())
                    needed += button->iconSize().width() + 4;
            }
            if (needed > room + 1)
                Report(QStringLiteral("cut"), widget,
                       QStringLiteral("\"%1\" needs %2 px, has %3").arg(button->text()).arg(needed).arg(room));
            return;
        }
        if (const auto *bar = qobject_cast<const QTabBar *>(widget))
            CheckTabCaptions(bar);
    }

    // A tab draws its caption in what its buttons and padding leave of its
    // width. A caption that does not fit there is shortened with "…" and
    // readable in full as the tab's tooltip; one that is not shortened is
    // cut at both ends or lies under the tab's button.
    void CheckTabCaptions(const QTabBar *bar)
    {
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const QRect tab = bar->tabRect(i);
            // A tab lying partly outside its bar is reported as outside. Its caption is then not
            // measured, because its room would mean nothing.
            if (!bar->rect().contains(tab)) {
                Report(QStringLiteral("outside"), bar,
                       QStringLiteral("tab \"%1\" at %2 in a bar of %3")
                           .arg(bar->tabText(i), Rect(tab), Size(bar->size())));
                continue;
            }
            const TTabCaption caption = TabCaptionAsDrawn(bar, i);
            const int needed = TextWidth(bar->fontMetrics(), caption.Drawn);
            // The drawn caption, already elided where the bar elides, must fit the room left
            // beside the buttons. One pixel is tolerated.
            if (needed > caption.Room.width() + 1)
                Report(QStringLiteral("cut"), bar,
                       QStringLiteral("tab \"%1\" needs %2 px beside its buttons, has %3, and is not elided")
                           .arg(bar->tabText(i))
                           .arg(needed)
                           .arg(caption.Room.width()));
            else if (caption.Drawn != bar->tabText(i) && bar->tabToolTip(i) != PlainCaption(bar->tabText(i)))
                Report(QStringLiteral("cut"), bar,
                       QStringLiteral("tab \"%1\" shows \"%2\" and has not its whole caption as tooltip")
                           .arg(bar->tabText(i), caption.Drawn));
        }
    }


    // A cell or heading narrower than its text shows "…" in place of the
    // figures the user came for.
    void CheckTableTexts(const QTableView *view)
    {
        // A table on the elided-allowed list, or one without a model, is skipped whole.
        if (ElidedAllowed(view) || !view->model())
            return;
        const QAbstractItemModel *model = view->model();
        const QFontMetrics metrics = view->fontMetrics();
        // Room a cell leaves for its text: the focus frame's margins.
        const int pad = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        const QHeaderView *header = view->horizontalHeader();
        // At most 200 rows are read, which bounds the time taken on a large model.
        const int rows = std::min(model->rowCount(), 200);
        for (int column = 0; column < model->columnCount(); ++column) {
            if (view->isColumnHidden(column))
                continue;
            const int width = view->columnWidth(column);
            // Headings are checked only while the horizontal header is shown. They are measured in
            // the header's own font.
            if (header && header->isVisible()) {
                const QString heading = model->headerData(column, Qt::Horizontal).toString();
                const int needed = TextWidth(header->fontMetrics(), heading) + pad;
                if (!heading.isEmpty() && needed > width + 1)
                    Report(QStringLiteral("cut"), view,
                           QStringLiteral("heading \"%1\" needs %2 px, column is %3").arg(heading).arg(needed).arg(width));
            }
            for (int row = 0; row < rows; ++row) {
                // Hidden rows are skipped, and so are cells spanning several columns, whose room
                // is not the width of this column alone.
                if (view->isRowHidden(row) || view->columnSpan(row, column) > 1)
                    continue;
                const QString text = model->index(row, column).data(Qt::DisplayRole).toString();
                const int needed = TextWidth(metrics, text) + pad;
                if (!text.isEmpty() && needed > width + 1) {
                    Report(QStringLiteral("cut"), view,
                           QStringLiteral("cell %1,%2 \"%3\" needs %4 px, column is %5")
                               .arg(row)
                               .arg(column)
                               .arg(text)
                               .arg(needed)
                               .arg(width));
                    break; // one report per column is enough
                }
            }
        }
    }
};

} // namespace

// Reproduces what the bar paints for one tab. The elided text and the text rect come from the same
// style option and style call that painting uses.
TTabCaption TabCaptionAsDrawn(const QTabBar *bar, int index)
{
    // The bar's own option for the tab, as its paint event fills it.
    struct TabBarOptions : QTabBar {
        using QTabBar::initStyleOption;
    };
    // initStyleOption is protected in QTabBar. A derived struct's using-declaration makes it
    // reachable, and the member pointer it gives still has QTabBar as its class, so it can be
    // called on the bar without a cast.
    void (QTabBar::*initStyleOption)(QStyleOptionTab *, int) const = &TabBarOptions::initStyleOption;
    QStyleOptionTab option;
    (bar->*initStyleOption)(&option, index);
    // Room is the style's text rectangle for the tab, the part left over after close buttons and
    // padding.
    return {option.text, bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar)};
}

std::vector<TLayoutProblem> CheckLayout(const QWidget *window, const TLayoutCheckOptions &options)
{
    // The checker is temporary, and the problem list is returned by value.
    return TChecker(window, options).Run();
}

QString DescribeLayoutProblems(const std::vector<TLayoutProblem> &problems)
{
    QStringList lines;
    // Each line reads "kind: path: detail". No problems give an empty string.
    for (const TLayoutProblem &problem : problems)
        lines << QStringLiteral("%1: %2: %3").arg(problem.Kind, problem.Widget, problem.Detail);
    return lines.join(QLatin1Char('\n'));
}

void ShowForLayoutCheck(QWidget *window)
{
    // Showing first and then pumping events lets layouts and show-time sizing run before any
    // geometry is read.
    window->show();
    // Layouts settle over a few passes of posted events (LayoutRequest,
    // polish, resize); a form that sizes itself on showing does so here too.
    for (int pass = 0; pass < 4; ++pass)
        QApplication::processEvents();
}

bool SaveWindowPicture(QWidget *window, const QString &path)
{
    // grab renders the widget as it is now drawn. The image format follows the path's extension,
    // and false means the file could not be written.
    return window->grab().toImage().save(path);
}

} // namespace tessaran::test
