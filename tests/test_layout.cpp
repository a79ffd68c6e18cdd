/*
 * Measures text and letters in pixels against the boxes that have to hold them. The letter test
 * paints cells on a bare canvas and finds the bounds of the ink with InkOf. The caption tests send
 * a form's visible controls through MisfitsIn to Misfit, which works out the space each text needs
 * and answers with an empty string for a fit or a message for a misfit. Others check where the
 * high-score table opens, how it marks its newest row, and the results of CaptionText and
 * ApplyDesignFonts. Dialogs are shown and waited for before they are measured, so that their
 * layout is settled.
 */
#include "designfonts.h"
#include "testsupport.h"
#include "uAbout.h"
#include "uHighscore.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTextDocument>
#include <QTreeWidget>

#include <cmath>

namespace {

// Every pixel that differs clearly from the background, as a rectangle; empty when none.
QRect InkOf(const QImage& image, const QRect& area, QRgb background)
{
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel, so the
    // result grows to the bounds of the ink. The area must lie inside the image. QRect's right()
    // and bottom() are the last column and row inside it, hence the <= in both loops.
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The channel that differs most decides, and faint edge smoothing is passed over. On a
            // grey of 128 a channel value of 80 differs by 48 and is not yet ink, while 79 is.
            const int difference = std::max({qAbs(qRed(pixel) - qRed(background)),
                                             qAbs(qGreen(pixel) - qGreen(background)),
                                             qAbs(qBlue(pixel) - qBlue(background))});
            if (difference > 48)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

QString WithoutAccelerators(QString caption)
{
    // Doubled ampersands are parked as \x01 first, or removing the single ones would take them
    // too. "A&&&B" becomes A, \x01, &B, then loses the lone & and ends as "A&B".
    return caption.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(u'&').replace(u'\x01', u'&');
}

// With AutoText the label decides by looking at the text, so the same guess is made here.
// Measuring markup as plain text would count the tags as letters.
bool IsRich(const QLabel* label)
{
    return label->textFormat() == Qt::RichText
           || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// Why the control's text does not fit its box in the face it is drawn in, or empty when it fits.
QString Misfit(const QWidget* control)
{
    // Tries push button, check box and label in turn, since each sets aside different space around
    // its text. A control of another kind, or a label without text, counts as fitting.
    const QStyle* style = control->style();
    const QFontMetricsF metrics(control->font());
    const QString name = control->objectName();
    auto tooWide = [&](const QString& text, qreal needed, int width) {
        return QStringLiteral("%1 \"%2\": needs %3 px, has %4 px").arg(name, text).arg(needed).arg(width);
    };
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        const QString text = WithoutAccelerators(button->text());
        // The margin and frame are doubled for the left and right sides. With a margin of 6 and a
        // frame of 2, a text 60 px wide needs a button of 76.
        const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
                                 + style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
        const qreal needed = metrics.horizontalAdvance(text) + margins;
        return needed <= button->width() ? QString() : tooWide(text, needed, button->width());
    }
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
        const QString text = WithoutAccelerators(box->text());
        // The box to tick and the gap after it take their share of the width before the text
        // begins.
        const qreal needed = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)
                             + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box)
                             + metrics.horizontalAdvance(text);
        return needed <= box->width() ? QString() : tooWide(text, needed, box->width());
    }
    const auto* label = qobject_cast<const QLabel*>(control);
    if (!label || label->text().isEmpty())
        return {};
    // The label's own margin comes off all four sides. A contents rectangle 100 px wide with a
    // margin of 4 leaves 92 for the text.
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                      -label->margin());
    if (IsRich(label)) {
        QTextDocument document;
        // QTextDocument adds a margin of its own by default, which would be counted as text here.
        document.setDocumentMargin(0);
        document.setDefaultFont(label->font());
        document.setHtml(label->text());
        if (label->wordWrap())
            document.setTextWidth(room.width());
        // With the text width set, idealWidth is the width the wrapped lines really use. It
        // exceeds the room when something in the text cannot be broken. Only the width is judged
        // for rich text, not the height.
        const qreal needed = document.idealWidth();
        return needed <= room.width() ? QString() : tooWide(label->objectName(), needed, room.width());
    }
    if (label->wordWrap()) {
        // The height of 10000 leaves the wrapped text free to run on, so its true height can be
        // compared with the room. Lines break between words only, so a single word wider than the
        // label shows up as too wide. toAlignedRect rounds outwards, never hiding part of a pixel.
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, label->text())
                                  .toAlignedRect();
        if (wrapped.width() > room.width() || wrapped.height() > room.height())
            return QStringLiteral("%1 \"%2\": wraps to %3 x %4 px in %5 x %6 px")
                .arg(name, label->text())
                .arg(wrapped.width())
                .arg(wrapped.height())
                .arg(room.width())
                .arg(room.height());
        return {};
    }
    const qreal needed = metrics.horizontalAdvance(label->text());
    return needed <= room.width() ? QString() : tooWide(label->text(), needed, room.width());
}

QStringList MisfitsIn(const QWidget* form)
{
    QStringList misfits;
    // findChildren goes down through all levels, so controls inside panels and tab pages are
    // reached too.
    for (const QWidget* control : form->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control would show if the form did, so it works on a form
        // that is not on screen. Tab pages that are not current are left out, which is why the
        // About check goes through the tabs one at a time.
        if (!control->isVisibleTo(form))
            continue;
        if (const QString misfit = Misfit(control); !misfit.isEmpty())
            misfits << misfit;
    }
    return misfits;
}

}  // namespace

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpWindowTests(); }
    // Lets go of the window shared by the letter rows once the last test has run.
    void cleanupTestCase() { lettersWindow.reset(); }

    void letterInsideItsCell_data()
    {
        QTest::addColumn<QChar>("letter");
        for (char16_t letter = u'A'; letter <= u'Z'; ++letter)
            QTest::newRow(QString(QChar(letter)).toLatin1().constData()) << QChar(letter);
    }

    // Guards letters drawn on the stand-in's own ascent: low in the cell, the tail of Q and the hook of J cut off.
    void letterInsideItsCell()
    {
        QFETCH(QChar, letter);
        // Built by whichever row comes first, so a single letter can also be run by itself.
        if (!lettersWindow)
            lettersWindow = std::make_unique<WindowFixture>();
        TLetterGrid* grid = lettersWindow->grid();
        // No game is started here; the letters are put in directly, so the grid is enabled by
        // hand.
        grid->setEnabled(true);
        // Fills all 121 cells, 11 by 11, with the same letter, so the white and the grey cell
        // looked at below both show it.
        grid->setCells(QString(121, letter));
        const QImage shown = grid->grab().toImage();
        const int cell = TLetterGrid::kCellPixels;
        // A white cell and a grey one: (0, 0) and (1, 1).
        for (const QPoint at : {QPoint(0, 0), QPoint(1, 1)}) {
            const QRgb background = at == QPoint(1, 1) ? qRgb(128, 128, 128) : qRgb(255, 255, 255);
            // Drawn unclipped on a wide margin, so ink outside the cell shows instead of being cut away.
            QImage canvas(3 * cell, 3 * cell, QImage::Format_RGB32);
            // The canvas is three cells wide and high and the cell under test is the middle one,
            // which leaves a full cell of margin on each side for stray ink.
            canvas.fill(background);
            const QRect box(cell, cell, cell, cell);
            {
                // The inner block ends the painter before the canvas is read. Emitting the grid's
                // own signal runs whatever drawing code is connected to it, so the test needs no
                // copy of that code.
                QPainter painter(&canvas);
                emit grid->drawCell(&painter, at.x(), at.y(), box);
            }
            const QRect ink = InkOf(canvas, canvas.rect(), background);
            QVERIFY2(!ink.isEmpty(), "no ink");
            QVERIFY2(box.contains(ink), qPrintable(QStringLiteral("ink %1,%2 %3x%4 outside the cell %5,%6 %7x%7")
                                                       .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                                                       .arg(box.x()).arg(box.y()).arg(cell)));
            // Being inside the cell is not enough: a letter set too low could still fit. The ink
            // may begin at most 5 px below the cell's top edge.
            QVERIFY2(ink.top() - box.top() <= 5, qPrintable(QStringLiteral("ink starts %1 px down the cell")
                                                                 .arg(ink.top() - box.top())));
            // The grid itself paints the cell the same way.
            const QRect inGrid = grid->cellRect(at.x(), at.y());
            // Both rectangles are shifted so that their cell starts at 0,0. The comparison then
            // covers the place of the ink within the cell as well as its size.
            QCOMPARE(InkOf(shown, inGrid, background).translated(-inGrid.topLeft()), ink.translated(-box.topLeft()));
        }
    }

    void captionsFitTheirBoxes_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << "main";
        QTest::newRow("high score table") << "high score";
        QTest::newRow("About, every tab") << "about";
    }

    // Guards captions set in a stand-in face wider than the design's: "Generate" touching both edges of its button.
    void captionsFitTheirBoxes()
    {
        QFETCH(QString, window);
        WindowFixture fixture;
        QStringList misfits;
        if (window == QLatin1String("main")) {
            misfits = MisfitsIn(fixture.window.get());
        } else if (window == QLatin1String("high score")) {
            TfrmHighscore table(*fixture.store, fixture.window.get());
            table.show();
            QVERIFY(QTest::qWaitForWindowExposed(&table));
            misfits = MisfitsIn(&table);
        } else {
            TfrmAbout about(fixture.window.get());
            about.show();
            QVERIFY(QTest::qWaitForWindowExposed(&about));
            auto* tabs = about.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            QVERIFY(tabs);
            misfits = MisfitsIn(&about);
            // Starts at 1 because the check of the whole form has already covered the page that is
            // showing first. processEvents lets a newly chosen page take its layout before it is
            // measured.
            for (int tab = 1; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                misfits += MisfitsIn(tabs->widget(tab));
            }
        }
        // The misfits are gathered and reported together, so one run names all the captions that
        // need attention in that window.
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1String("; "))));
    }

    // Guards the rules page running on under its scroll bar ("randomly" hidden).
    void rulesPageInsideItsScrollBar()
    {
        TfrmAbout about(nullptr);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        about.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        auto* scroll = about.findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
        auto* rules = about.findChild<QLabel*>(QStringLiteral("JvHTLabel2"));
        QVERIFY(scroll && rules);
        // Retries for a while, since the page appears only after the tab change has been handled.
        QTRY_VERIFY(scroll->isVisible());
        // Without a scroll bar there would be nothing for the text to run under, and the checks
        // that follow would prove little.
        QVERIFY2(scroll->verticalScrollBar()->isVisible(), "the rules are expected to need their scroll bar");
        // The label's place is translated into the viewport, which ends where the scroll bar
        // begins. right() is the last column inside: a label from 0 with a width of 300 ends at
        // 299 and fits a viewport of 300, while 301 does not.
        const QRect inViewport(rules->mapTo(scroll->viewport(), QPoint(0, 0)), rules->size());
        QVERIFY2(inViewport.right() < scroll->viewport()->width(),
                 qPrintable(QStringLiteral("rules end at x %1, the scroll bar starts at %2")
                                .arg(inViewport.right()).arg(scroll->viewport()->width())));
        QCOMPARE(Misfit(rules), QString());
        // The whole page can be scrolled to: its last line is not cut off by a short page.
        QVERIFY(rules->height() >= rules->heightForWidth(rules->width()));
    }

    void tableCentredOnTheScreen()
    {
        WindowFixture fixture;
        // The main window goes to the corner, so a table centred on its parent instead of the
        // screen would be found out.
        fixture.window->move(0, 0);
        TfrmHighscore table(*fixture.store, fixture.window.get());
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const QScreen* screen = fixture.window->screen();
        QVERIFY(screen);
        const QPoint offset = table.frameGeometry().center() - screen->availableGeometry().center();
        // The sum of both offsets may be 4 px at most, which leaves room for rounding: 2 and -2
        // pass, 3 and 2 do not.
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QStringLiteral("centre off by %1, %2").arg(offset.x()).arg(offset.y())));
    }

    void newRowCurrentAndVisible_data()
    {
        QTest::addColumn<QString>("score");
        // Forty rows "100" to "139" fill more than the list shows.
        QTest::newRow("sorted first") << "0";
        // Scores are sorted as text: "1195" falls between "119" and "120", and "5" comes after
        // "139". Sorted as numbers, 1195 would be last and 5 near the front, and these row names
        // would be wrong.
        QTest::newRow("sorted among them") << "1195";
        QTest::newRow("sorted last") << "5";
    }

    // Guards a recorded game hidden below the fold with nothing marking it.
    void newRowCurrentAndVisible()
    {
        QFETCH(QString, score);
        WindowFixture fixture;
        TfrmHighscore table(*fixture.store, fixture.window.get());
        for (int i = 0; i < 40; ++i)
            table.AddEntry(QString::number(100 + i), QStringLiteral("Earlier"), QStringLiteral("WORD"));
        table.AddEntry(score, QStringLiteral("Newest"), QStringLiteral("QUIZ"));
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        auto* list = table.findChild<QTreeView*>(QStringLiteral("lvHighscores"));
        QVERIFY(list);
        // If all rows fitted, the new one would be visible without any scrolling and the test
        // would show nothing.
        QVERIFY2(list->verticalScrollBar()->maximum() > 0, "the rows are expected to overflow the list");
        const QModelIndex current = list->currentIndex();
        QVERIFY(current.isValid());
        QCOMPARE(current.siblingAtColumn(0).data().toString(), score);
        QCOMPARE(current.siblingAtColumn(1).data().toString(), QStringLiteral("Newest"));
        QVERIFY(list->selectionModel()->isRowSelected(current.row(), {}));
        // Joins the first and third columns into one rectangle, so the check below covers the row
        // across its columns and not just the current cell.
        const QRect row = list->visualRect(current).united(list->visualRect(current.siblingAtColumn(2)));
        QVERIFY2(row.top() >= 0 && row.bottom() < list->viewport()->height(),
                 qPrintable(QStringLiteral("the new row spans y %1 to %2 of a %3 px list")
                                .arg(row.top()).arg(row.bottom()).arg(list->viewport()->height())));
        // Guards selected rows drawn in the selection's text colour on a pale background: "5" invisible.
        const QImage shot = list->viewport()->grab(row).toImage();
        // The colour at x 60, halfway down, is taken as the row's background, so this spot must
        // stay clear of text. The digits are then looked for in the 40 columns from x 1, leaving
        // out a border of one pixel.
        const QRgb background = shot.pixel(60, shot.height() / 2);
        const int contrast = InkOf(shot, QRect(1, 1, 40, shot.height() - 2), background).width();
        QVERIFY2(contrast > 0, "the new row's score cannot be seen");
    }

    void captionText_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::newRow("accelerator") << "&OK" << "OK";
        QTest::newRow("accelerator inside") << "Sh&uffle" << "Shuffle";
        QTest::newRow("doubled &") << "Salt && Pepper" << "Salt & Pepper";
        QTest::newRow("doubled & alone") << "&&" << "&";
        QTest::newRow("doubled &, then an accelerator") << "A&&&B" << "A&B";
        QTest::newRow("trailing &") << "Save&" << "Save";
        QTest::newRow("& alone") << "&" << "";
        QTest::newRow("no accelerator") << "Stop" << "Stop";
        QTest::newRow("empty") << "" << "";
    }

    // Fault guarded: a doubled & measured as none or two, so a caption was fitted to a text
    // other than the one its button draws.
    void captionText()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QCOMPARE(CaptionText(caption), shown);
        // As wide as the toolkit finds a button's caption.
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(13);
        const QFontMetricsF metrics(font);
        // TextShowMnemonic makes the toolkit leave out accelerator marks itself. Its width for the
        // raw caption must equal the plain width of the text CaptionText returned.
        QCOMPARE(metrics.size(0, shown).width(), metrics.size(Qt::TextShowMnemonic, caption).width());
        if (shown.isEmpty())
            return;  // a button with no text is given a width of its own
        QPushButton button(caption);
        button.setFont(font);
        // The ampersands are doubled again so that this button draws them as they stand: "A&B" is
        // passed as "A&&B". The two buttons then show the same text and must ask for the same
        // size.
        QPushButton plain(QString(shown).replace(u'&', QStringLiteral("&&")));
        plain.setFont(font);
        QCOMPARE(button.sizeHint(), plain.sizeHint());
    }

    // Fault guarded: a face narrowed to the narrowest stretch and still too wide went down a
    // pixel at that stretch, not at the widest one that fits there: text narrower than need be.
    void fittedPastTheNarrowestStretch()
    {
        const QString text = QStringLiteral("Generate the letters");
        QFont face(QStringLiteral("MS Sans Serif"));
        face.setPixelSize(16);
        auto advance = [&](int pixels, int stretch) {
            QFont font = face;
            font.setPixelSize(pixels);
            font.setStretch(stretch);
            return QFontMetricsF(font).horizontalAdvance(text);
        };
        // The rest of the test depends on this. A face that ignores stretch could not be narrowed,
        // and the widths worked out below would mean nothing.
        QVERIFY(advance(16, 80) < advance(16, 100));  // stretch narrows this face
        QWidget form;
        auto* button = new QPushButton(text, &form);
        button->setFont(face);
        button->setProperty("pixelSize", 16);
        // What the button keeps for itself around the caption, taken at its present width. The
        // CaptionRoom check after setGeometry confirms that it is the same at the new width.
        const int margins = button->width() - CaptionRoom(button);
        // Room for the text at 15 px and 82 %: too little at 16 px, even at 80 %, and at 15 px and 100 %.
        const int room = int(std::ceil(advance(15, 82)));
        // These two lines pin down the case: at 16 px even the narrowest stretch is too wide, and
        // at 15 px the full width is too wide. The answer can then only be 15 px with some
        // narrowing.
        QVERIFY(advance(16, 80) > room);
        QVERIFY(advance(15, 100) > room);
        button->setGeometry(0, 0, room + margins, 25);
        QCOMPARE(CaptionRoom(button), room);

        ApplyDesignFonts(&form);
        const QFont fitted = button->font();
        QCOMPARE(fitted.pixelSize(), 15);
        // A stretch of 0 means none was set, which draws like 100.
        const int stretch = fitted.stretch() > 0 ? fitted.stretch() : 100;
        QVERIFY2(advance(15, stretch) <= room, qPrintable(QString::number(stretch)));
        QVERIFY2(stretch >= 82, qPrintable(QString::number(stretch)));
        // One step wider must no longer fit, unless the text is already at full width. Together
        // with the two checks above this demands the widest stretch that fits: if 83 fitted as
        // well, an answer of 82 would fail here.
        QVERIFY2(stretch == 100 || advance(15, stretch + 1) > room, qPrintable(QString::number(stretch)));
    }

private:
    // One window serves all 26 letter rows. It stays null until the first of them runs.
    std::unique_ptr<WindowFixture> lettersWindow;
};

QTEST_MAIN(TestLayout)
#include "test_layout.moc"
