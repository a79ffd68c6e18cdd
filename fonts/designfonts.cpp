#include "designfonts.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRectF>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Ascent over character height of the design's faces, where the stand-in's
// differs enough to move its letters. Century's is an estimate: its text cell
// (ascent plus descent) about fills the design's 25 px cell at 21 px.
struct DesignAscent {
    const char* family;
    qreal perPixel;
};
constexpr DesignAscent kDesignAscents[] = {
    {"Century", 0.94},
};

// Narrower than this a face no longer reads as itself; a text still too wide
// then loses a pixel of height instead.
constexpr int kNarrowestStretch = 80;

qreal AscentOf(const QFont& font)
{
    for (const DesignAscent& design : kDesignAscents) {
        if (font.family() == QLatin1String(design.family) && font.pixelSize() > 0)
            return design.perPixel * font.pixelSize();
    }
    return QFontMetricsF(font).ascent();
}

bool Fits(const QWidget* control, const QFont& font)
{
    const int room = CaptionRoom(control);
    const QString text = CaptionText(control->property("text").toString());
    return room < 0 || QFontMetricsF(font).horizontalAdvance(text) <= room;
}

// The widest face no wider than the design allows for every control in it.
QFont Fitted(QFont font, const QList<QWidget*>& controls)
{
    auto fitsAll = [&](const QFont& candidate) {
        return std::all_of(controls.begin(), controls.end(),
                           [&](const QWidget* control) { return Fits(control, candidate); });
    };
    if (fitsAll(font))
        return font;
    // Each stretch tried is a face of its own to load and measure, so the
    // search starts near the answer rather than at 100: text narrows with the
    // stretch, so the widest caption's room over its width gives it. It then
    // steps up while the next stretch still fits and down until one does, as
    // a search from 100 down would end.
    const int from = font.stretch() > 0 ? font.stretch() : 100;
    qreal share = 1;
    const QFontMetricsF metrics(font);
    for (const QWidget* control : controls) {
        const qreal width = metrics.horizontalAdvance(CaptionText(control->property("text").toString()));
        if (const int room = CaptionRoom(control); room >= 0 && width > room)
            share = std::min(share, room / width);
    }
    const int guess = std::clamp(int(std::ceil(from * share)), kNarrowestStretch, from);
    font.setStretch(guess);
    for (QFont wider = font; fitsAll(font) && font.stretch() < from;) {
        wider.setStretch(font.stretch() + 1);
        if (!fitsAll(wider))
            return font;
        font = wider;
    }
    while (!fitsAll(font)) {
        const int stretch = font.stretch() > 0 ? font.stretch() : 100;
        if (stretch > kNarrowestStretch) {
            font.setStretch(stretch - 1);
        } else if (font.pixelSize() > 6) {
            font.setStretch(100);
            font.setPixelSize(font.pixelSize() - 1);
        } else {
            break;
        }
    }
    return font;
}

}  // namespace

void RegisterFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("Century Gothic"), QStringLiteral("URW Gothic"));
    QFont::insertSubstitution(QStringLiteral("Century"), QStringLiteral("C059"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Nimbus Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Nimbus Roman"));
}

QString CaptionText(const QString& caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && ++i == caption.size())
            break;
        text += caption[i];
    }
    return text;
}

int CaptionRoom(const QWidget* control)
{
    // A layout sizes its controls to their texts; only the design's fixed boxes can be too small.
    if (const QWidget* parent = control->parentWidget(); parent && parent->layout()
        && parent->layout()->indexOf(control) >= 0)
        return -1;
    const QStyle* style = control->style();
    if (qobject_cast<const QPushButton*>(control)) {
        const int margin =
            style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, control)
            + style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, control);
        return control->width() - 2 * margin;
    }
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return style->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        const bool rich = label->textFormat() == Qt::RichText
                          || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (label->wordWrap() || rich)
            return -1;
        return label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
    }
    return -1;
}

QPointF DesignTextOrigin(const QFont& font, const QString& text, const QRectF& box)
{
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    // Whole pixels, and up rather than down: there is less room below a tail than above a capital.
    qreal baseline = std::floor(box.top() + AscentOf(font));
    baseline = std::min(baseline, std::floor(box.bottom() - ink.bottom()));
    baseline = std::max(baseline, std::ceil(box.top() - ink.top()));
    const qreal left = box.left() + std::max<qreal>(0, std::ceil(-ink.left()));
    return {left, baseline};
}

void ApplyDesignFonts(QWidget* form)
{
    QList<QWidget*> widgets = form->findChildren<QWidget*>();
    widgets.prepend(form);
    for (QWidget* widget : widgets) {
        const QVariant pixels = widget->property("pixelSize");
        if (!pixels.isValid())
            continue;
        QFont font = widget->font();
        font.setPixelSize(pixels.toInt());
        widget->setFont(font);
    }

    // A face is narrowed as a whole, so a row of buttons keeps one look.
    QHash<QString, QList<QWidget*>> byFace;
    for (QWidget* widget : widgets)
        byFace[widget->font().key()].append(widget);
    for (const QList<QWidget*>& sharing : std::as_const(byFace)) {
        QList<QWidget*> captioned;
        for (QWidget* widget : sharing) {
            if (CaptionRoom(widget) >= 0)
                captioned.append(widget);
        }
        const QFont face = sharing.first()->font();
        const QFont fitted = Fitted(face, captioned);
        if (fitted == face)
            continue;
        for (QWidget* widget : sharing)
            widget->setFont(fitted);
    }
}
