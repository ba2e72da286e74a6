/*
 * Shows a status text with its line breaks as blanks, on one line when it fits, else on two with
 * the second elided at the right. layout fits the text to a width. sizeHint and heightForWidth
 * turn its line count into a height through heightOf. paintEvent draws the laid-out text itself,
 * after updateToolTip has picked the tip.
 */
#include "StatusLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent)
{
    // File names may hold anything: the text is never read as markup.
    setTextFormat(Qt::PlainText);
}

QString StatusLabel::oneLine() const
{
    QString t = text();
    // CRLF goes first so that it becomes one blank, not two.
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar lineBreak : {QChar('\n'), QChar('\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        t.replace(lineBreak, QChar(' '));
    return t;
}

QRect StatusLabel::textRect() const
{
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // As a framed label without an indent of its own: half an 'x' off the frame.
    const int halfX = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    // A set indent wins; without one, only a framed label keeps half an 'x' in from its frame.
    const int m = indent() >= 0 ? indent() : (frameWidth() > 0 ? halfX : 0);
    if (m > 0) {
        if (alignment() & Qt::AlignRight)
            r.setRight(r.right() - m);
        else
            r.setLeft(r.left() + m);
    }
    return r;
}

StatusLabel::Layout StatusLabel::layout(int lineWidth) const
{
    const QString t = oneLine();
    const QFontMetrics fm = fontMetrics();
    // The text rect at the asked width: a rect 290 wide in a label 300 wide gives 190 for a
    // lineWidth of 200.
    const int width = textRect().width() + lineWidth - this->width();
    if (width <= 0)
        return {QString(), 1, !t.isEmpty()};
    if (fm.horizontalAdvance(t) <= width)
        return {t, 1, false};
    // The longest start that fits the first line...
    qsizetype fits = 0;
    // This finds the longest prefix that fits. It stays below t.size() because the whole text did
    // not fit, so t[fits] is in range.
    for (qsizetype lo = 0, hi = t.size(); lo <= hi;) {
        const qsizetype mid = (lo + hi) / 2;
        if (fm.horizontalAdvance(t.left(mid)) <= width)
            fits = mid, lo = mid + 1;
        else
            hi = mid - 1;
    }
    // ...broken where the text's parts meet (a gap of blanks) when the rest
    // fits the second line, else at its last blank, unless it is one word (a
    // long file name) that must be cut.
    const auto breakAt = [&](qsizetype end) {
        // Spreads a break over the blanks around it: in "a  b", a break at 2 gives (1, 3), so the
        // lines are "a" and "b".
        qsizetype next = end;
        while (next < t.size() && t[next] == QLatin1Char(' '))
            ++next;
        qsizetype start = end;
        while (start > 0 && t[start - 1] == QLatin1Char(' '))
            --start;
        return std::make_pair(start, next);
    };
    std::pair<qsizetype, qsizetype> cut{fits, fits};
    bool atGap = false;
    for (qsizetype i = fits; i > 0; --i) {
        // A gap of two or more blanks is used only when the first line keeps some text and the
        // whole rest fits the second line.
        if (t[i] != QLatin1Char(' ') || t[i - 1] != QLatin1Char(' '))
            continue;
        const auto gap = breakAt(i);
        if (gap.first > 0 && fm.horizontalAdvance(t.mid(gap.second)) <= width) {
            cut = gap, atGap = true;
            break;
        }
    }
    // Otherwise the break goes at the last blank with text before it; with no such blank, the word
    // is split at fits.
    for (qsizetype i = fits; !atGap && i > 0; --i)
        if (t[i] == QLatin1Char(' ') && !t.left(i).trimmed().isEmpty()) {
            cut = breakAt(i);
            break;
        }
    const QString first = t.left(cut.first);
    const qsizetype next = cut.second;
    const QString rest = t.mid(next);
    const QString second = fm.elidedText(rest, Qt::ElideRight, width);
    // The text counts as cut exactly when eliding shortened the second line.
    return {first + QLatin1Char('\n') + second, 2, second != rest};
}

QString StatusLabel::shownText() const { return layout().text; }

int StatusLabel::heightOf(int lines) const
{
    const QFontMetrics fm = fontMetrics();
    // With a height of 16, a line spacing of 18, a frame of 1 and a margin of 0, two lines take 16
    // + 18 + 2 = 36.
    return fm.height() + (lines - 1) * fm.lineSpacing() + 2 * (frameWidth() + margin());
}

QSize StatusLabel::sizeHint() const
{
    const int frameAndMargin = 2 * (frameWidth() + margin());
    return {fontMetrics().horizontalAdvance(u'x') * 8 + frameAndMargin, heightOf(layout().lines)};
}

QSize StatusLabel::minimumSizeHint() const { return sizeHint(); }

int StatusLabel::heightForWidth(int width) const { return heightOf(layout(width).lines); }

void StatusLabel::setWholeText(const QString& whole)
{
    whole_ = whole;
    wholeOf_ = text();
    updateToolTip();
}

void StatusLabel::updateToolTip()
{
    // The account shows only while the text it was given for is still shown.
    if (!whole_.isEmpty() && text() == wholeOf_) {
        setToolTip(whole_);
        return;
    }
    setToolTip(layout().cut ? text() : QString());
}

bool StatusLabel::event(QEvent* e)
{
    // The tip is refreshed before QLabel shows it, so that it matches the text now laid out.
    if (e->type() == QEvent::ToolTip)
        updateToolTip();
    return QLabel::event(e);
}

void StatusLabel::paintEvent(QPaintEvent*)
{
    updateToolTip();
    QPainter p(this);
    drawFrame(&p);
    style()->drawItemText(&p, textRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}
