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
    const int m = indent() >= 0 ? indent() : (frameWidth() > 0 ? halfX : 0);
    if (m > 0) {
        if (alignment() & Qt::AlignRight)
            r.setRight(r.right() - m);
        else
            r.setLeft(r.left() + m);
    }
    return r;
}

QString StatusLabel::shownText() const
{
    return fontMetrics().elidedText(oneLine(), Qt::ElideRight, textRect().width());
}

QSize StatusLabel::sizeHint() const
{
    const int frameAndMargin = 2 * (frameWidth() + margin());
    return {fontMetrics().horizontalAdvance(u'x') * 8 + frameAndMargin, fontMetrics().height() + frameAndMargin};
}

QSize StatusLabel::minimumSizeHint() const { return sizeHint(); }

void StatusLabel::setWholeText(const QString& whole)
{
    whole_ = whole;
    wholeOf_ = text();
    updateToolTip();
}

void StatusLabel::updateToolTip()
{
    if (!whole_.isEmpty() && text() == wholeOf_) {
        setToolTip(whole_);
        return;
    }
    setToolTip(shownText() == oneLine() ? QString() : text());
}

bool StatusLabel::event(QEvent* e)
{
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
