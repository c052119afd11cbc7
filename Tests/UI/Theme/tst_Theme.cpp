/*
 * Checks the theme layer through its public entry points: ColorPair's hex parser, Palette's light
 * and dark colour for each role, Appearance's rule for choosing dark and the application palette
 * it builds, Typography's fonts and pixel sizes, and Icons' tinted, cached symbols. Most slots are
 * data-driven and only read pure functions. Appearance::apply, the appearance environment variable
 * and the icon cache are process-wide. The slots that change the first two put them back before
 * returning, so later slots start from the light appearance with no override.
 */
#include "UI/Theme/Appearance.h"
#include "UI/Theme/ColorPair.h"
#include "UI/Theme/IconTable.h"
#include "UI/Theme/Icons.h"
#include "UI/Theme/Palette.h"
#include "UI/Theme/Typography.h"

#include <QDialog>
#include <QFontInfo>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRawFont>
#include <QVBoxLayout>
#include <QtTest>

using Role = Palette::Role;

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    // The rows pin the parser's rules: '#' is stripped from both ends, a '#' inside ends the
    // digits, leading white space is skipped, trailing non-hex characters end the number, and
    // input with no digits gives black.
    void hexParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        const QColor canvas(0xFA, 0xF6, 0xEE);
        QTest::newRow("plain") << "FAF6EE" << canvas;
        QTest::newRow("lower case") << "faf6ee" << canvas;
        QTest::newRow("one # in front") << "#FAF6EE" << canvas;
        QTest::newRow("several # at both ends") << "###FAF6EE##" << canvas;
        // Parsing stops at the inner '#', so the value is 0xFA; it lands in the low byte, which is
        // blue, giving (0, 0, 0xFA).
        QTest::newRow("# inside ends the number") << "FA#F6EE" << QColor(0, 0, 0xFA);
        // 0x80FAF6EE keeps only its low 24 bits, 0xFAF6EE, so the leading byte neither changes the
        // colour nor becomes alpha.
        QTest::newRow("alpha byte ignored") << "80FAF6EE" << canvas;
        QTest::newRow("leading white space skipped") << "  FAF6EE" << canvas;
        QTest::newRow("stops at a non-digit") << "FAF6EEzz" << canvas;
        QTest::newRow("no number") << "zz" << QColor(Qt::black);
        QTest::newRow("empty") << "" << QColor(Qt::black);
        QTest::newRow("only #") << "##" << QColor(Qt::black);
    }
    void hexParsing()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const QColor color = ColorPair::hex(text);
        QCOMPARE(color, expected);
        // Every row, eight-digit input included, must come back fully opaque.
        QCOMPARE(color.alpha(), 255);
    }

    void everyPairLightAndDark()
    {
        // Expected names are lower case because QColor::name() writes "#rrggbb" in lower case;
        // mascotFeatures is the one role with the same colour in both appearances.
        const QList<std::tuple<Role, const char *, const char *>> pairs = {
            {Role::canvas, "#faf6ee", "#24201b"},       {Role::surface, "#fffdf8", "#2e2923"},
            {Role::hairline, "#e9e3d6", "#3a342c"},     {Role::ink, "#3f382f", "#f0e8db"},
            {Role::muted, "#9c9083", "#9a8f81"},        {Role::accent, "#e98e5a", "#eda06f"},
            {Role::accentSoft, "#fbe8d8", "#463526"},   {Role::mascotBody, "#ffd666", "#e8b84b"},
            {Role::mascotDetail, "#f0b94f", "#c99b3d"}, {Role::mascotFeatures, "#4a4238", "#4a4238"},
        };
        for (const auto &[role, light, dark] : pairs) {
            QCOMPARE(Palette::color(role, false).name(), QString::fromLatin1(light));
            QCOMPARE(Palette::color(role, true).name(), QString::fromLatin1(dark));
        }
    }

    // The override is matched without regard to case ("Light" works). When it is empty or unknown,
    // the window colour's lightness decides: 128 still counts as light, while 0x30 counts as dark.
    void appearanceRule_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light window") << "" << QColor(0xEF, 0xEF, 0xEF) << false;
        QTest::newRow("dark window") << "" << QColor(0x30, 0x30, 0x30) << true;
        QTest::newRow("lightness 128 is light") << "" << QColor(128, 128, 128) << false;
        QTest::newRow("override dark") << "dark" << QColor(Qt::white) << true;
        QTest::newRow("override light") << "Light" << QColor(Qt::black) << false;
        // "sepia" matches neither override, so the black window colour decides and the result is
        // dark.
        QTest::newRow("unknown override ignored") << "sepia" << QColor(Qt::black) << true;
    }
    void appearanceRule()
    {
        QFETCH(QString, variable);
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        QCOMPARE(Appearance::isDark(variable, window), dark);
    }

    // Qt's standard widgets take the palette in both appearances: the sheets' background is
    // `canvas`, a selected row is the soft tint with `ink` text, a placeholder is `muted`.
    void applicationPaletteInBothAppearances_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void applicationPaletteInBothAppearances()
    {
        QFETCH(bool, dark);
        const QPalette palette = Appearance::applicationPalette(dark);
        // The palette's own window colour must be read back as the same appearance, so code that
        // infers light or dark from the palette agrees with the palette that was applied.
        QCOMPARE(Appearance::isDark(QString(), palette.color(QPalette::Window)), dark);
        QCOMPARE(palette.color(QPalette::Window), Palette::color(Role::canvas, dark));
        QCOMPARE(palette.color(QPalette::WindowText), Palette::color(Role::ink, dark));
        QCOMPARE(palette.color(QPalette::Highlight), Palette::color(Role::accentSoft, dark));
        QCOMPARE(palette.color(QPalette::HighlightedText), Palette::color(Role::ink, dark));
        QCOMPARE(palette.color(QPalette::PlaceholderText), Palette::color(Role::muted, dark));
        // Only the disabled group's button text is checked here; it takes the muted role.
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::ButtonText), Palette::color(Role::muted, dark));
    }

    // A sheet with its default button, as the application draws it: the sheet on `canvas`, the
    // button on `surface`, nothing in the platform's blue.
    void standardWidgetsDrawInThePalette_data() { applicationPaletteInBothAppearances_data(); }
    void standardWidgetsDrawInThePalette()
    {
        QFETCH(bool, dark);
        // apply() changes the palette for the whole application, which is why the slot resets to
        // light at its end.
        Appearance::apply(dark);
        QDialog sheet;
        sheet.resize(200, 120);
        auto *layout = new QVBoxLayout(&sheet);
        auto *list = new QListWidget(&sheet);
        list->addItems({QStringLiteral("一"), QStringLiteral("二")});
        list->setCurrentRow(0);
        layout->addWidget(list);
        auto *close = new QPushButton(QStringLiteral("关闭"), &sheet);
        close->setDefault(true);
        layout->addWidget(close);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QImage image = sheet.grab().toImage();
        // The sample is two pixels in from the bottom-left corner, in the dialog's margin outside
        // the list and the button, so it shows the sheet's own background.
        QCOMPARE(image.pixelColor(2, image.height() - 2).rgb(), Palette::color(Role::canvas, dark).rgb());
        // The sample is six pixels in from the button's left edge at mid-height, on its fill
        // rather than its label; it is scaled by the image's device pixel ratio because the grab
        // is in device pixels.
        const QPoint inButton = close->geometry().center() - QPoint(close->width() / 2 - 6, 0);
        QCOMPARE(image.pixelColor(inButton * image.devicePixelRatio()).rgb(),
                 Palette::color(Role::surface, dark).rgb());
        // Each pixel whose blue exceeds its red by more than 40 is counted. The palette's warm
        // colours keep red at or above blue, so any hit points to a platform blue highlight or
        // focus colour.
        int blue = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.blue() > pixel.red() + 40)
                    ++blue;
            }
        }
        QCOMPARE(blue, 0);
        Appearance::apply(false);
    }

    void colourFollowsTheAppearanceAtResolveTime()
    {
        // With no appearance argument, Palette::color reads the variable on every call, so
        // switching it between two calls switches the colour; the slot unsets it afterwards.
        qputenv("VORNALIS_APPEARANCE", "dark");
        QCOMPARE(Palette::color(Role::canvas).name(), QStringLiteral("#24201b"));
        qputenv("VORNALIS_APPEARANCE", "light");
        QCOMPARE(Palette::color(Role::canvas).name(), QStringLiteral("#faf6ee"));
        qunsetenv("VORNALIS_APPEARANCE");
    }

    void fontsAreInstalled_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<QString>("family");
        // Each design's body font must resolve to an installed family of exactly this name, so a
        // missing font file fails here rather than silently falling back.
        QTest::newRow("plain") << int(Typography::Design::plain) << "Noto Sans CJK SC";
        QTest::newRow("rounded") << int(Typography::Design::rounded) << "Vornalis Rounded";
        QTest::newRow("serif") << int(Typography::Design::serif) << "Noto Serif CJK SC";
        QTest::newRow("mono") << int(Typography::Design::mono) << "Noto Sans Mono CJK SC";
    }
    void fontsAreInstalled()
    {
        QFETCH(int, design);
        QFETCH(QString, family);
        const QFont font = Typography::font(Typography::Style::body, Typography::Design(design));
        QCOMPARE(QFontInfo(font).family(), family);
        QCOMPARE(font.pixelSize(), 13);
        // Chinese falls back to the CJK face behind the rounded one.
        QVERIFY(font.families().last().contains(QStringLiteral("CJK")));
    }

    // The rounded letters leave the dashes of Chinese sentences to the CJK font: "——" drawn by
    // Quicksand is two short dashes with a gap.
    void roundedLettersLeaveChinesePunctuationToTheCjkFont()
    {
        const QFont rounded = Typography::font(Typography::Style::body, Typography::Design::rounded);
        // Only the first family is kept, so the raw font reports the rounded face's own glyph
        // coverage and not the CJK fallback's.
        QFont first = rounded;
        first.setFamilies({rounded.families().first()});
        const QRawFont raw = QRawFont::fromFont(first);
        QVERIFY(raw.isValid());
        QVERIFY(raw.supportsCharacter(QChar(u'a')));
        // U+2014 and U+2015 must be absent from the rounded face, so Chinese dashes fall through
        // to the CJK family.
        for (char16_t dash : {u'\u2014', u'\u2015'})
            QVERIFY2(!raw.supportsCharacter(QChar(dash)), qPrintable(QString(QChar(dash))));
        // The ellipsis stays: text is cut with "…" only when the first font has one.
        QVERIFY(raw.supportsCharacter(QChar(u'\u2026')));
        // The last family, the CJK fallback, does cover the em dash, so the dash still draws.
        QVERIFY(QRawFont::fromFont(QFont(rounded.families().last())).supportsCharacter(QChar(u'\u2014')));
    }

    void textStylesInPixels()
    {
        QCOMPARE(Typography::font(Typography::Style::largeTitle).pixelSize(), 26);
        QCOMPARE(Typography::font(Typography::Style::caption).pixelSize(), 10);
        QCOMPARE(Typography::font(Typography::Style::headline).weight(), QFont::Bold);
        // The live list's scale multiplies the style size.
        QCOMPARE(Typography::font(Typography::Style::body, Typography::Design::serif, 1.5).pixelSize(), 20);
    }

    void everySymbolIsCompiledInAndTinted()
    {
        const QColor accent = Palette::color(Role::accent, false);
        for (const QString &symbol : IconTable::symbols()) {
            QVERIFY2(Icons::available(symbol), qPrintable(symbol));
            // 16 logical pixels at ratio 2.0 give a 32 × 32 image. Only fully opaque pixels are
            // checked against the tint, because anti-aliased edges blend with transparency. More
            // than eight of them show that the symbol actually drew.
            const QImage image = Icons::pixmap(symbol, accent, 16, 2.0).toImage();
            QCOMPARE(image.size(), QSize(32, 32));
            int inked = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.alpha() == 255) {
                        ++inked;
                        QCOMPARE(pixel.rgb(), accent.rgb());
                    }
                }
            }
            QVERIFY2(inked > 8, qPrintable(symbol));
        }
        // A name missing from the table yields a null pixmap instead of a placeholder.
        QVERIFY(Icons::pixmap(QStringLiteral("no.such.symbol"), accent, 16).isNull());
    }

    void iconsAreCachedPerColourSizeAndRatio()
    {
        const QString symbol = QStringLiteral("stethoscope");
        const int before = Icons::cacheSize();
        // The cache is keyed by symbol, colour, size and ratio. The first call adds one entry; the
        // identical repeat returns the same pixmap (equal cacheKey) and adds none; the three
        // variants each add one, making four.
        const QPixmap first = Icons::pixmap(symbol, Qt::red, 20, 1.0);
        QCOMPARE(Icons::pixmap(symbol, Qt::red, 20, 1.0).cacheKey(), first.cacheKey());
        Icons::pixmap(symbol, Qt::blue, 20, 1.0);
        Icons::pixmap(symbol, Qt::red, 21, 1.0);
        Icons::pixmap(symbol, Qt::red, 20, 2.0);
        QCOMPARE(Icons::cacheSize(), before + 4);
    }
};

QTEST_MAIN(TestTheme)
#include "tst_Theme.moc"
