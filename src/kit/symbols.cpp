/*
 * Maps symbol names to SVG files and turns those into one-coloured pixmaps, painted directly or
 * handed out through icons that draw late. A request goes from name to file, to a parsed renderer
 * shared by all drawings of that file, to an image, and ends in QPixmapCache. The renderers and
 * the images drawn ahead are shared between threads under one mutex. prepare claims a file and has
 * a worker parse it, while pixmap waits on the same future. The worker stores its image before it
 * fulfils the promise, and pixmap relies on that order.
 */
#include "symbols.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QThread>
#include <QThreadPool>

#include <array>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/until_quit.h"

using namespace Qt::StringLiterals;

// Q_INIT_RESOURCE may not stand inside a namespace; calling it also keeps the linker from
// dropping the icons out of the static core library.
static void initIcons()
{
    // Registers the compiled-in files under ":/icons/". The table's initializer calls this, and
    // paths to parse come from file(), which consults the table first, so the files can be opened
    // by the time a renderer needs them.
    Q_INIT_RESOURCE(icons);
}

namespace {

// What a name stands for: the SVG to draw and whether it flips in a right-to-left layout. Rows
// that give just a file keep the default and look the same in both directions.
struct Row
{
    QString file;
    bool mirrors = false;
};

// Drawn for a name that has no row and does not begin with "figure.", so an unknown symbol still
// shows something.
const QString fallbackFile = u":/icons/app.svg"_s;

// The names and their files, built on the first call and never changed afterwards, so the
// iterators that file() takes from it stay valid. Several names may share one SVG, and then they
// share its renderer too, because renderers are kept by file and not by name.
const QHash<QString, Row> &table()
{
    // Initialised once even if two threads arrive together. The flag belongs to the name, not to
    // the file: "chevron.forward" and "chevron.right" both draw chevron-right.svg, but in a
    // right-to-left layout the first is flipped and the second still points right.
    static const QHash<QString, Row> rows = [] {
        initIcons();
        return QHash<QString, Row> {
            {u"exclamationmark.triangle"_s, {u":/icons/exclamation-triangle.svg"_s}},
            {u"exclamationmark.triangle.fill"_s, {u":/icons/exclamation-triangle-fill.svg"_s}},
            {u"exclamationmark.circle"_s, {u":/icons/exclamation-circle.svg"_s}},
            {u"chevron.forward"_s, {u":/icons/chevron-right.svg"_s, true}},
            {u"chevron.backward"_s, {u":/icons/chevron-left.svg"_s, true}},
            {u"chevron.right"_s, {u":/icons/chevron-right.svg"_s}},
            {u"chevron.left"_s, {u":/icons/chevron-left.svg"_s}},
            {u"chevron.up"_s, {u":/icons/chevron-up.svg"_s}},
            {u"chevron.down"_s, {u":/icons/chevron-down.svg"_s}},
            {u"checkmark"_s, {u":/icons/check.svg"_s}},
            {u"checkmark.circle.fill"_s, {u":/icons/check-circle-fill.svg"_s}},
            {u"circle"_s, {u":/icons/circle.svg"_s}},
            {u"circle.inset.filled"_s, {u":/icons/record-circle.svg"_s}},
            {u"checklist"_s, {u":/icons/list-check.svg"_s}},
            {u"circle.lefthalf.filled"_s, {u":/icons/circle-lefthalf.svg"_s}},
            {u"arrow.up"_s, {u":/icons/arrow-up.svg"_s}},
            {u"arrow.clockwise"_s, {u":/icons/arrow-clockwise.svg"_s}},
            {u"sun.max.fill"_s, {u":/icons/sun-fill.svg"_s}},
            {u"moon.stars.fill"_s, {u":/icons/moon-stars-fill.svg"_s}},
            {u"xmark"_s, {u":/icons/x.svg"_s}},
            {u"xmark.circle.fill"_s, {u":/icons/x-circle-fill.svg"_s}},
            {u"xmark.circle"_s, {u":/icons/x-circle.svg"_s}},
            {u"heart.fill"_s, {u":/icons/heart-fill.svg"_s}},
            {u"plus.circle"_s, {u":/icons/plus-circle.svg"_s}},
            {u"minus.circle"_s, {u":/icons/dash-circle.svg"_s}},
            {u"qrcode"_s, {u":/icons/qr-code.svg"_s}},
            {u"arrow.up.forward.app"_s, {u":/icons/arrow-up-right.svg"_s, true}},
            {u"message.fill"_s, {u":/icons/chat-fill.svg"_s}},
            {u"chart.xyaxis.line"_s, {u":/icons/graph-up.svg"_s}},
            {u"arrow.clockwise.circle"_s, {u":/icons/arrow-clockwise.svg"_s}},
            {u"square.grid.2x2"_s, {u":/icons/grid.svg"_s}},
            {u"play.rectangle.on.rectangle.fill"_s, {u":/icons/collection-play-fill.svg"_s}},
            {u"film.fill"_s, {u":/icons/film.svg"_s}},
            {u"photo.fill.on.rectangle.fill"_s, {u":/icons/images.svg"_s}},
            {u"doc.text.fill"_s, {u":/icons/file-earmark-text-fill.svg"_s}},
            // The composer's.
            {u"doc.fill"_s, {u":/icons/file-earmark-fill.svg"_s}},
            {u"doc.on.clipboard"_s, {u":/icons/clipboard.svg"_s}},
            {u"plus.circle.fill"_s, {u":/icons/plus-circle-fill.svg"_s}},
            {u"plus"_s, {u":/icons/plus.svg"_s}},
            {u"person.badge.plus"_s, {u":/icons/person-plus.svg"_s}},
            {u"archivebox"_s, {u":/icons/archive.svg"_s}},
            {u"arrow.uturn.backward"_s, {u":/icons/arrow-return-left.svg"_s}},
            {u"flag"_s, {u":/icons/flag.svg"_s}},
            {u"folder"_s, {u":/icons/folder.svg"_s}},
            {u"folder.badge.plus"_s, {u":/icons/folder-plus.svg"_s}},
            {u"mic.circle.fill"_s, {u":/icons/mic-fill.svg"_s}},
            {u"mic.fill"_s, {u":/icons/mic-fill.svg"_s}},
            {u"mic"_s, {u":/icons/mic-fill.svg"_s}},
            {u"ear"_s, {u":/icons/soundwave.svg"_s}},
            {u"mic.slash.fill"_s, {u":/icons/mic-mute-fill.svg"_s}},
            {u"arrow.up.circle.fill"_s, {u":/icons/arrow-up-circle-fill.svg"_s}},
            {u"trash"_s, {u":/icons/trash.svg"_s}},
            {u"photo.on.rectangle"_s, {u":/icons/images.svg"_s}},
            {u"camera"_s, {u":/icons/camera.svg"_s}},
            {u"paperclip"_s, {u":/icons/paperclip.svg"_s}},
            // The message bubbles'.
            {u"arrowshape.turn.up.right"_s, {u":/icons/forward-fill.svg"_s, true}},
            {u"arrowshape.turn.up.left"_s, {u":/icons/reply.svg"_s, true}},
            {u"paperplane.fill"_s, {u":/icons/send-fill.svg"_s}},
            {u"waveform"_s, {u":/icons/soundwave.svg"_s}},
            {u"square.and.arrow.up"_s, {u":/icons/box-arrow-up.svg"_s}},
            {u"play.fill"_s, {u":/icons/play-fill.svg"_s}},
            // The exercise cards' target chip.
            {u"repeat"_s, {u":/icons/arrow-repeat.svg"_s}},
            {u"slider.horizontal.3"_s, {u":/icons/sliders.svg"_s}},
            {u"checkmark.seal.fill"_s, {u":/icons/patch-check-fill.svg"_s}},
            {u"square.and.pencil"_s, {u":/icons/pencil-square.svg"_s}},
            // The voice control and bar; the jumps turn the way the time goes, whatever the language.
            {u"pause.fill"_s, {u":/icons/pause-fill.svg"_s}},
            {u"speaker.wave.2.fill"_s, {u":/icons/volume-up-fill.svg"_s}},
            {u"gobackward.10"_s, {u":/icons/arrow-counterclockwise.svg"_s}},
            {u"goforward.10"_s, {u":/icons/arrow-clockwise.svg"_s}},
            {u"arrow.up.right"_s, {u":/icons/arrow-up-right.svg"_s, true}},
            {u"arrow.down.right"_s, {u":/icons/arrow-down-right.svg"_s, true}},
            {u"doc.on.doc"_s, {u":/icons/files.svg"_s}},
            {u"clock"_s, {u":/icons/clock.svg"_s}},
            {u"clock.arrow.circlepath"_s, {u":/icons/clock-history.svg"_s}},
            {u"icloud.slash"_s, {u":/icons/cloud-slash.svg"_s}},
            // The run lanes' and the search's.
            {u"wrench.and.screwdriver"_s, {u":/icons/tools.svg"_s}},
            {u"stop.circle"_s, {u":/icons/stop-circle.svg"_s}},
            {u"checkmark.circle"_s, {u":/icons/check-circle.svg"_s}},
            {u"arrow.turn.down.right"_s, {u":/icons/arrow-return-right.svg"_s, true}},
            {u"text.bubble"_s, {u":/icons/chat-left-quote.svg"_s}},
            {u"magnifyingglass"_s, {u":/icons/search.svg"_s}},
            // The shell's pages and their neighbours.
            {u"bubble.left.and.bubble.right"_s, {u":/icons/chat-left-text-fill.svg"_s}},
            {u"bubble.left.and.bubble.right.fill"_s, {u":/icons/chat-left-text-fill.svg"_s}},
            {u"waveform.circle.fill"_s, {u":/icons/soundwave.svg"_s}},
            {u"list.bullet.rectangle.portrait.fill"_s, {u":/icons/card-checklist.svg"_s}},
            {u"tray.full.fill"_s, {u":/icons/inbox-fill.svg"_s}},
            {u"tray"_s, {u":/icons/inbox.svg"_s}},
            {u"chart.line.uptrend.xyaxis"_s, {u":/icons/graph-up-arrow.svg"_s}},
            {u"brain.head.profile"_s, {u":/icons/lightbulb-fill.svg"_s}},
            {u"graduationcap.fill"_s, {u":/icons/mortarboard-fill.svg"_s}},
            {u"flag.checkered"_s, {u":/icons/flag-fill.svg"_s}},
            {u"bolt.badge.clock.fill"_s, {u":/icons/lightning-charge-fill.svg"_s}},
            {u"square.grid.2x2.fill"_s, {u":/icons/grid-fill.svg"_s}},
            {u"laptopcomputer.and.iphone"_s, {u":/icons/laptop.svg"_s}},
            {u"megaphone.fill"_s, {u":/icons/megaphone-fill.svg"_s}},
            {u"cloud"_s, {u":/icons/cloud.svg"_s}},
            {u"play.circle"_s, {u":/icons/play-circle.svg"_s}},
            {u"safari"_s, {u":/icons/compass.svg"_s}},
            {u"arrow.left"_s, {u":/icons/arrow-left.svg"_s}},
            {u"person.2.badge.gearshape.fill"_s, {u":/icons/people-fill.svg"_s}},
            {u"key.horizontal.fill"_s, {u":/icons/key-fill.svg"_s}},
            {u"bolt.circle"_s, {u":/icons/lightning-charge.svg"_s}},
            {u"earbuds"_s, {u":/icons/earbuds.svg"_s}},
            {u"phone.badge.waveform"_s, {u":/icons/phone-vibrate.svg"_s}},
            {u"phone.bubble.fill"_s, {u":/icons/telephone-fill.svg"_s}},
            {u"sparkles"_s, {u":/icons/stars.svg"_s}},
            {u"puzzlepiece.extension.fill"_s, {u":/icons/puzzle-fill.svg"_s}},
            {u"point.3.connected.trianglepath.dotted"_s, {u":/icons/diagram-3.svg"_s}},
            {u"bell.badge.fill"_s, {u":/icons/bell-fill.svg"_s}},
            {u"bell.badge"_s, {u":/icons/bell-fill.svg"_s}},
            {u"bell"_s, {u":/icons/bell.svg"_s}},
            {u"bell.slash"_s, {u":/icons/bell-slash.svg"_s}},
            {u"star"_s, {u":/icons/star.svg"_s}},
            {u"doc.richtext"_s, {u":/icons/file-earmark-richtext.svg"_s}},
            {u"photo"_s, {u":/icons/image.svg"_s}},
            {u"film"_s, {u":/icons/film.svg"_s}},
            {u"film.stack.fill"_s, {u":/icons/collection-play-fill.svg"_s}},
            {u"photo.badge.exclamationmark"_s, {u":/icons/image.svg"_s}},
            {u"rectangle.dashed"_s, {u":/icons/dash-circle-dotted.svg"_s}},
            {u"waveform.path"_s, {u":/icons/soundwave.svg"_s}},
            {u"doc"_s, {u":/icons/file-earmark.svg"_s}},
            {u"exclamationmark.circle.fill"_s, {u":/icons/exclamation-circle-fill.svg"_s}},
            {u"doc.text"_s, {u":/icons/file-text.svg"_s}},
            {u"doc.text.magnifyingglass"_s, {u":/icons/file-earmark-text.svg"_s}},
            {u"star.fill"_s, {u":/icons/star-fill.svg"_s}},
            {u"photo.badge.plus"_s, {u":/icons/image.svg"_s}},
            {u"lock.shield.fill"_s, {u":/icons/shield-lock-fill.svg"_s}},
            {u"key.fill"_s, {u":/icons/key-fill.svg"_s}},
            {u"curlybraces.square.fill"_s, {u":/icons/code-slash.svg"_s}},
            {u"person.badge.key.fill"_s, {u":/icons/key.svg"_s}},
            {u"note.text"_s, {u":/icons/file-text.svg"_s}},
            {u"creditcard.fill"_s, {u":/icons/card-list.svg"_s}},
            {u"signature"_s, {u":/icons/pencil-square.svg"_s}},
            {u"lock.open"_s, {u":/icons/shield-lock.svg"_s}},
            {u"lock.rotation"_s, {u":/icons/arrow-repeat.svg"_s}},
            {u"shield.lefthalf.filled"_s, {u":/icons/shield-fill-check.svg"_s}},
            {u"person.3.sequence.fill"_s, {u":/icons/people.svg"_s}},
            {u"bolt.badge.clock"_s, {u":/icons/lightning-charge.svg"_s}},
            {u"bolt.slash"_s, {u":/icons/lightning-slash.svg"_s}},
            {u"gearshape.2"_s, {u":/icons/gear-wide-connected.svg"_s}},
            {u"checkmark.seal"_s, {u":/icons/patch-check.svg"_s}},
            {u"apple.logo"_s, {u":/icons/laptop.svg"_s}},
            {u"pc"_s, {u":/icons/pc-display-horizontal.svg"_s}},
            {u"terminal"_s, {u":/icons/terminal.svg"_s}},
            {u"person.fill"_s, {u":/icons/person.svg"_s}},
            {u"arrow.triangle.branch"_s, {u":/icons/diagram-3.svg"_s}},
            {u"waveform.and.person.filled"_s, {u":/icons/soundwave.svg"_s}},
            {u"key"_s, {u":/icons/key.svg"_s}},
            {u"square.and.arrow.down"_s, {u":/icons/box-arrow-in-down.svg"_s}},
            {u"scope"_s, {u":/icons/bullseye.svg"_s}},
            {u"lock.shield"_s, {u":/icons/shield-lock.svg"_s}},
            {u"brain"_s, {u":/icons/lightbulb.svg"_s}},
            {u"list.bullet.rectangle"_s, {u":/icons/card-list.svg"_s}},
            {u"laptopcomputer"_s, {u":/icons/laptop.svg"_s}},
            {u"arrow.up.left.and.arrow.down.right"_s, {u":/icons/arrows-angle-expand.svg"_s}},
            {u"globe"_s, {u":/icons/globe.svg"_s}},
            {u"plus.magnifyingglass"_s, {u":/icons/zoom-in.svg"_s}},
            {u"minus.magnifyingglass"_s, {u":/icons/zoom-out.svg"_s}},
            {u"list.bullet"_s, {u":/icons/list-ul.svg"_s}},
            {u"arrow.up.arrow.down"_s, {u":/icons/arrow-down-up.svg"_s}},
            {u"lock.fill"_s, {u":/icons/lock-fill.svg"_s}},
            {u"lock.open.fill"_s, {u":/icons/unlock-fill.svg"_s}},
            {u"arrow.left.arrow.right"_s, {u":/icons/arrow-left-right.svg"_s}},
            {u"circle.dotted.circle"_s, {u":/icons/record-circle.svg"_s}},
            {u"person.crop.circle.badge.plus"_s, {u":/icons/person-plus.svg"_s}},
            {u"person.crop.circle.badge.questionmark"_s, {u":/icons/person-exclamation.svg"_s}},
            {u"plus.bubble"_s, {u":/icons/plus-circle.svg"_s}},
            {u"paintpalette"_s, {u":/icons/palette.svg"_s}},
            {u"pin.fill"_s, {u":/icons/pin-fill.svg"_s}},
            {u"arrow.up.circle"_s, {u":/icons/arrow-up-circle.svg"_s}},
            {u"bubble.left"_s, {u":/icons/chat-left.svg"_s}},
            {u"eye.fill"_s, {u":/icons/eye-fill.svg"_s}},
            {u"circle.dashed"_s, {u":/icons/dash-circle-dotted.svg"_s}},
            {u"person.crop.circle.fill"_s, {u":/icons/person-circle.svg"_s}},
            {u"paintpalette.fill"_s, {u":/icons/palette-fill.svg"_s}},
            {u"text.quote"_s, {u":/icons/quote.svg"_s}},
            {u"chevron.left.forwardslash.chevron.right"_s, {u":/icons/code-slash.svg"_s}},
            {u"gamecontroller.fill"_s, {u":/icons/controller.svg"_s}},
            {u"hammer.fill"_s, {u":/icons/hammer.svg"_s}},
            {u"hammer"_s, {u":/icons/hammer.svg"_s}},
            {u"info.circle"_s, {u":/icons/info-circle.svg"_s}},
            {u"bag.fill"_s, {u":/icons/bag-fill.svg"_s}},
            {u"book.closed.fill"_s, {u":/icons/book-fill.svg"_s}},
            {u"arrow.up.right.square"_s, {u":/icons/arrow-up-right-square.svg"_s, true}},
            {u"dollarsign.circle"_s, {u":/icons/coin.svg"_s}},
            {u"lightbulb"_s, {u":/icons/lightbulb.svg"_s}},
            {u"arrow.down.circle.fill"_s, {u":/icons/arrow-down-circle-fill.svg"_s}},
            {u"bag"_s, {u":/icons/bag.svg"_s}},
            {u"macwindow.and.cursorarrow"_s, {u":/icons/window-desktop.svg"_s}},
            {u"bolt.horizontal.fill"_s, {u":/icons/lightning-charge-fill.svg"_s}},
            {u"bolt.horizontal.circle"_s, {u":/icons/lightning-charge.svg"_s}},
            {u"graduationcap"_s, {u":/icons/mortarboard-fill.svg"_s}},
            {u"list.number"_s, {u":/icons/list-ol.svg"_s}},
            {u"circle.dotted"_s, {u":/icons/dash-circle-dotted.svg"_s}},
            {u"hourglass"_s, {u":/icons/hourglass-split.svg"_s}},
            {u"arrow.down.app.fill"_s, {u":/icons/box-arrow-in-down.svg"_s}},
            {u"exclamationmark.octagon.fill"_s, {u":/icons/exclamation-octagon-fill.svg"_s}},
            {u"gauge.with.dots.needle.67percent"_s, {u":/icons/speedometer.svg"_s}},
            {u"checkmark.shield.fill"_s, {u":/icons/shield-fill-check.svg"_s}},
            {u"shield.slash"_s, {u":/icons/shield-slash.svg"_s}},
            {u"waveform.path.ecg"_s, {u":/icons/activity.svg"_s}},
            // Workout activities and the Health link.
            {u"heart.text.square.fill"_s, {u":/icons/clipboard-heart-fill.svg"_s}},
            {u"figure.mixed.cardio"_s, {u":/icons/heart-pulse-fill.svg"_s}},
            {u"figure.outdoor.cycle"_s, {u":/icons/bicycle.svg"_s}},
            {u"figure.run"_s, {u":/icons/figure-run.svg"_s}},
            {u"figure.yoga"_s, {u":/icons/figure-yoga.svg"_s}},
            {u"figure.pool.swim"_s, {u":/icons/water.svg"_s}},
            {u"figure.highintensity.intervaltraining"_s, {u":/icons/lightning-charge-fill.svg"_s}},
            {u"gauge.with.dots.needle.50percent"_s, {u":/icons/speedometer2.svg"_s}},
            {u"gauge.with.dots.needle.0percent"_s, {u":/icons/speedometer2.svg"_s}},
            {u"gauge.with.dots.needle.33percent"_s, {u":/icons/speedometer2.svg"_s}},
            {u"arrow.clockwise.circle.fill"_s, {u":/icons/arrow-clockwise.svg"_s}},
            {u"wand.and.stars"_s, {u":/icons/magic.svg"_s}},
            {u"xmark.octagon.fill"_s, {u":/icons/x-octagon-fill.svg"_s}},
            {u"eye"_s, {u":/icons/eye.svg"_s}},
            // A decision system's page.
            {u"leaf.fill"_s, {u":/icons/tree-fill.svg"_s}},
            {u"list.bullet.clipboard"_s, {u":/icons/clipboard-data.svg"_s}},
            {u"puzzlepiece.extension"_s, {u":/icons/puzzle.svg"_s}},
            {u"target"_s, {u":/icons/bullseye.svg"_s}},
            {u"eye.slash"_s, {u":/icons/eye-slash.svg"_s}},
            {u"cylinder.split.1x2"_s, {u":/icons/database.svg"_s}},
            {u"checkmark.bubble.fill"_s, {u":/icons/chat-left-text-fill.svg"_s}},
            {u"tray.and.arrow.down.fill"_s, {u":/icons/inbox-fill.svg"_s}},
            {u"play.circle.fill"_s, {u":/icons/play-circle-fill.svg"_s}},
            {u"wrench.and.screwdriver.fill"_s, {u":/icons/tools.svg"_s}},
            {u"person.fill.questionmark"_s, {u":/icons/person-fill-exclamation.svg"_s}},
            {u"calendar.badge.exclamationmark"_s, {u":/icons/calendar-x-fill.svg"_s}},
            {u"calendar.badge.clock"_s, {u":/icons/calendar-event-fill.svg"_s}},
            // The health watcher's pages.
            {u"calendar"_s, {u":/icons/calendar-event-fill.svg"_s}},
            {u"calendar.badge.checkmark"_s, {u":/icons/calendar-event-fill.svg"_s}},
            {u"stopwatch.fill"_s, {u":/icons/clock.svg"_s}},
            {u"checklist.checked"_s, {u":/icons/list-check.svg"_s}},
            {u"questionmark.circle.fill"_s, {u":/icons/exclamation-circle-fill.svg"_s}},
            {u"text.bubble.fill"_s, {u":/icons/chat-left-text-fill.svg"_s}},
            {u"phone.arrow.down.left.fill"_s, {u":/icons/telephone-fill.svg"_s}},
            {u"phone.fill"_s, {u":/icons/telephone-fill.svg"_s}},
            {u"eraser"_s, {u":/icons/x-circle.svg"_s}},
            {u"folder.badge.questionmark"_s, {u":/icons/folder.svg"_s}},
            {u"iphone.radiowaves.left.and.right"_s, {u":/icons/phone-vibrate.svg"_s}},
            {u"person.3.fill"_s, {u":/icons/people-fill.svg"_s}},
            {u"bubble.left.and.text.bubble.right.fill"_s, {u":/icons/chat-left-text-fill.svg"_s}},
            {u"arrow.forward.circle.fill"_s, {u":/icons/arrow-right-circle-fill.svg"_s, true}},
            {u"arrow.forward.circle"_s, {u":/icons/arrow-right-circle.svg"_s, true}},
            {u"dial.medium.fill"_s, {u":/icons/speedometer2.svg"_s}},
            {u"hand.raised.fill"_s, {u":/icons/sign-stop-fill.svg"_s}},
            {u"bolt.fill"_s, {u":/icons/lightning-charge-fill.svg"_s}},
            {u"bolt"_s, {u":/icons/lightning-charge.svg"_s}},
            {u"arrow.triangle.2.circlepath"_s, {u":/icons/arrow-repeat.svg"_s}},
            {u"arrow.triangle.2.circlepath.circle.fill"_s, {u":/icons/arrow-repeat.svg"_s}},
            {u"power"_s, {u":/icons/stop-circle.svg"_s}},
            {u"bolt.badge.automatic.fill"_s, {u":/icons/lightning-charge-fill.svg"_s}},
            {u"hand.tap.fill"_s, {u":/icons/person-circle.svg"_s}},
            {u"stop.fill"_s, {u":/icons/stop-circle.svg"_s}},
            {u"iphone"_s, {u":/icons/phone-vibrate.svg"_s}},
            {u"headphones"_s, {u":/icons/earbuds.svg"_s}},
            {u"chevron.up.chevron.down"_s, {u":/icons/arrow-down-up.svg"_s}},
            {u"person"_s, {u":/icons/person.svg"_s}},
            {u"person.2"_s, {u":/icons/people.svg"_s}},
            {u"person.2.fill"_s, {u":/icons/people-fill.svg"_s}},
            {u"person.3"_s, {u":/icons/people.svg"_s}},
            {u"person.crop.circle"_s, {u":/icons/person-circle.svg"_s}},
            {u"person.badge.minus"_s, {u":/icons/person-dash.svg"_s}},
            {u"link"_s, {u":/icons/link-45deg.svg"_s}},
            {u"link.badge.plus"_s, {u":/icons/link-45deg.svg"_s}},
            {u"books.vertical.fill"_s, {u":/icons/journals.svg"_s}},
            {u"crown.fill"_s, {u":/icons/award-fill.svg"_s}},
            {u"hare.fill"_s, {u":/icons/lightning-charge-fill.svg"_s}},
            {u"text.book.closed.fill"_s, {u":/icons/journals.svg"_s}},
            {u"envelope"_s, {u":/icons/envelope.svg"_s}},
            {u"rectangle.portrait.and.arrow.right"_s, {u":/icons/box-arrow-right.svg"_s, true}},
            {u"at"_s, {u":/icons/at.svg"_s}},
            {u"gearshape.fill"_s, {u":/icons/gear-fill.svg"_s}},
            {u"shippingbox"_s, {u":/icons/box-seam.svg"_s}},
            {u"wifi.exclamationmark"_s, {u":/icons/wifi-off.svg"_s}},
            {u"arrow.right.circle.fill"_s, {u":/icons/arrow-right-circle-fill.svg"_s, true}},
            {u"PalivondraLogo"_s, {u":/icons/palivondra-logo.svg"_s}},
            // The plans page and its cards.
            {u"creditcard"_s, {u":/icons/card-list.svg"_s}},
            {u"gauge.with.needle"_s, {u":/icons/speedometer2.svg"_s}},
            {u"square.stack.3d.up.fill"_s, {u":/icons/files.svg"_s}},
            {u"bolt.horizontal.circle.fill"_s, {u":/icons/lightning-charge-fill.svg"_s}},
            {u"apps.iphone"_s, {u":/icons/phone-vibrate.svg"_s}},
            {u"questionmark.circle"_s, {u":/icons/question-circle.svg"_s}},
            // The route feedback's thumbs and its dictation.
            {u"hand.thumbsup"_s, {u":/icons/hand-thumbs-up.svg"_s}},
            {u"hand.thumbsup.fill"_s, {u":/icons/hand-thumbs-up-fill.svg"_s}},
            {u"hand.thumbsdown"_s, {u":/icons/hand-thumbs-down.svg"_s}},
            {u"hand.thumbsdown.fill"_s, {u":/icons/hand-thumbs-down-fill.svg"_s}},
            {u"stop.circle.fill"_s, {u":/icons/stop-circle-fill.svg"_s}},
            // A machine's details: its kind, battery, processor, memory and disk.
            {u"desktopcomputer"_s, {u":/icons/pc-display-horizontal.svg"_s}},
            {u"battery.100.bolt"_s, {u":/icons/battery-charging.svg"_s}},
            {u"battery.75"_s, {u":/icons/battery-full.svg"_s}},
            {u"battery.25"_s, {u":/icons/battery.svg"_s}},
            {u"cpu"_s, {u":/icons/cpu.svg"_s}},
            {u"memorychip"_s, {u":/icons/memory.svg"_s}},
            {u"internaldrive"_s, {u":/icons/device-hdd.svg"_s}},
            // The phone-call pages.
            {u"phone"_s, {u":/icons/telephone.svg"_s}},
            {u"phone.arrow.up.right"_s, {u":/icons/telephone-outbound.svg"_s}},
            {u"phone.arrow.down.left"_s, {u":/icons/telephone-inbound.svg"_s}},
            {u"recordingtape"_s, {u":/icons/cassette.svg"_s}},
            {u"pause.circle.fill"_s, {u":/icons/pause-circle-fill.svg"_s}},
            {u"phone.connection"_s, {u":/icons/telephone-forward.svg"_s}},
            {u"phone.bubble"_s, {u":/icons/telephone.svg"_s}},
            {u"waveform.circle"_s, {u":/icons/soundwave.svg"_s}},
            // The watcher page's section badges.
            {u"server.rack"_s, {u":/icons/server.svg"_s}},
            {u"exclamationmark.shield.fill"_s, {u":/icons/shield-fill-exclamation.svg"_s}},
            {u"bolt.shield.fill"_s, {u":/icons/shield-fill-plus.svg"_s}},
            {u"dot.radiowaves.left.and.right"_s, {u":/icons/broadcast.svg"_s}},
            // The watcher's command sheet.
            {u"iphone.gen3.slash"_s, {u":/icons/phone-vibrate.svg"_s}},
            {u"text.badge.plus"_s, {u":/icons/plus-circle.svg"_s}},
            {u"bolt.badge.automatic"_s, {u":/icons/lightning-charge.svg"_s}},
            {u"arrow.turn.down.left"_s, {u":/icons/arrow-return-left.svg"_s}},
        };
    }();
    return rows;
}

// Parsing an SVG for every paint would be wasteful: each file is read once, on the thread that
// first draws it or, when a widget asked ahead (prepare), on a worker of its own: a drawing that
// is waited for then waits only for the files asked for before it, never for other work.
namespace symbol_files {

using Parsed = std::shared_future<std::shared_ptr<QSvgRenderer>>;

// The state shared between the drawing thread and the worker. Both maps are read and written with
// `lock` held, and the lock is never held while a file is parsed or drawn, so a slow SVG does not
// hold up a lookup of another one.
struct Renderers
{
    std::mutex lock;
    // By file path. An entry appears as soon as someone claims the file, before it is parsed, so
    // later callers find a future to wait on instead of parsing again. Entries are never erased,
    // which keeps the renderers alive for the references renderer() returns.
    std::unordered_map<QString, Parsed> parsed;
    // Pixmaps a worker drew ahead (prepare), by their cache key, until first asked for.
    std::unordered_map<QString, QImage> drawn;
};

Renderers &renderers()
{
    // A function's static is initialised once whichever thread comes first, and it exists from the
    // first use on.
    static Renderers all;
    return all;
}

struct Reader
{
    // With one thread the tasks run one after another, in the order in which they were queued. It
    // also means that two files are never parsed ahead at the same time.
    Reader() { pool.setMaxThreadCount(1); }
    QThreadPool pool;
};

QThreadPool &reader()
{
    // Created by the first readAhead that claims a file; a program that never prepares a symbol
    // never makes the pool.
    static Reader one;
    return one.pool;
}

// Made where it is parsed and handed to `home`, the thread that draws with it.
std::shared_ptr<QSvgRenderer> parse(const QString &file, QThread *home)
{
    // A file that cannot be read still gives a renderer object and not a null pointer, so
    // renderer() can dereference the result. Such a renderer draws nothing, and the pixmap made
    // with it comes out transparent.
    auto made = std::make_shared<QSvgRenderer>(file);
    // A QObject can be pushed to another thread only from the thread it lives in, so the move has
    // to happen here, where the object was just made. When the drawing thread parses for itself,
    // `home` is the current thread and nothing moves.
    if (made->thread() != home)
        made->moveToThread(home);
    return made;
}

// The file's entry, made when missing: true when the caller is to parse it and keep its promise.
bool claim(const QString &file, Parsed &entry, std::promise<std::shared_ptr<QSvgRenderer>> &promise)
{
    Renderers &all = renderers();
    // Held across both the search and the insertion. If it were released between them, two threads
    // could each miss the file and both believe that they are to parse it.
    const std::lock_guard hold(all.lock);
    const auto found = all.parsed.find(file);
    if (found != all.parsed.end()) {
        // A copy of the shared future, which may not be ready yet. The caller's promise is left
        // untouched and can be dropped.
        entry = found->second;
        return false;
    }
    // Must come before the entry is published, so that whoever finds it next waits on this very
    // promise. From here on the caller has to fulfil it, because others asking for the file block
    // in get() until it does.
    entry = promise.get_future().share();
    all.parsed.emplace(file, entry);
    return true;
}

// What a worker drew ahead under `key`, taken out; a null image when nothing was.
QImage takeDrawn(const QString &key)
{
    // Called after the wait for the renderer: by then a worker that drew this key has already
    // stored its image. If the file was parsed without a drawing, or drawn ahead under another
    // key, nothing is found and the caller draws for itself.
    Renderers &all = renderers();
    const std::lock_guard hold(all.lock);
    const auto found = all.drawn.find(key);
    if (found == all.drawn.end())
        return {};
    // Moved out before the erase, which destroys the map's element. The image is handed out once;
    // after that the pixmap cache answers for it.
    QImage image = std::move(found->second);
    all.drawn.erase(found);
    return image;
}

void keepDrawn(const QString &key, QImage image)
{
    Renderers &all = renderers();
    const std::lock_guard hold(all.lock);
    // emplace leaves an existing image alone. A file is claimed once and draws at most one image
    // ahead, so the map never holds more than one image for a file.
    all.drawn.emplace(key, std::move(image));
}

} // namespace symbol_files

// Returns the parsed file, either parsing it here when this call claims it or waiting for whoever
// did. The reference stays good after the local future is gone, since the map holds a copy of that
// future and with it the renderer.
QSvgRenderer &renderer(const QString &file)
{
    symbol_files::Parsed entry;
    std::promise<std::shared_ptr<QSvgRenderer>> promise;
    // A first drawing that nobody prepared takes this branch: it parses on its own thread and
    // fulfils the promise at once, so the get() below returns without waiting.
    if (symbol_files::claim(file, entry, promise))
        promise.set_value(symbol_files::parse(file, QThread::currentThread()));
    // A worker still parsing it takes less time to finish than this thread would take to start.
    return *entry.get();
}

// The sizes an icon offers, as a plain icon with one pixmap of each size would.
constexpr std::array<int, 4> iconSides {16, 24, 32, 48};

// An icon that draws a pixmap of the symbol only when one is asked for, and only the size asked
// for: a page builds many buttons and menu entries whose icons are not on screen yet. What it
// hands out is what a plain icon holding the four sizes would: the smallest size that covers the
// request (else the largest), scaled down to fit, with the style's look for the other modes.
class SymbolIconEngine final : public QIconEngine
{
public:
    SymbolIconEngine(QString name, QColor color)
        : m_name(std::move(name))
        , m_color(color)
    { }

    // QIcon clones its engine when a shared icon is about to be changed. The copy takes along the
    // sizes drawn so far together with the list of them, and the two have to stay in step.
    QIconEngine *clone() const override { return new SymbolIconEngine(*this); }
    // Can be answered without drawing: an unknown name still has a file to draw, through file().
    bool isNull() override { return false; }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // The square the request would be answered with, found without drawing it. For 20 × 20 the
        // side is 24, which is then scaled down to 20 × 20; for 40 × 20 it is 32, scaled to 20 ×
        // 20 to keep it square. A request of 64 × 64 gets 48 × 48, as nothing is scaled up.
        QSize actual(side(size), side(size));
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        // The pixmaps are added for this mode and state alone; the looks of the others are derived
        // from them, so they have no sizes of their own to report.
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const int each : iconSides)
                sizes.append(QSize(each, each));
        }
        return sizes;
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // drawn() first makes sure that the size is there, then the plain icon picks, scales and
        // styles it. The ratio is 1.0 because `size` already counts pixels; another ratio would
        // scale it a second time.
        return drawn(size).pixmap(size, 1.0, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice *device = painter->device();
        // A painter without a device falls back to the application's ratio.
        const qreal ratio = device ? device->devicePixelRatioF() : qGuiApp->devicePixelRatio();
        // The rectangle is in logical units, the pixmap in device pixels. A 16 × 16 rectangle at
        // ratio 2 asks for 32 × 32 pixels, so the 32 size is drawn and then laid into the 16 × 16
        // rectangle at full sharpness.
        const QSize pixels = rect.size() * ratio;
        painter->drawPixmap(rect, drawn(pixels).pixmap(pixels, 1.0, mode, state));
    }

private:
    // Chooses by area, not by each edge: 20 × 30 is 600, more than 24 × 24 = 576, so the answer is
    // 32. An empty size gives 16, and anything above 48 × 48 = 2304 gives 48.
    static int side(const QSize &size)
    {
        // Returns the first match, so iconSides has to stay in ascending order for that to be the
        // smallest one.
        for (const int each : iconSides) {
            if (each * each >= size.width() * size.height())
                return each;
        }
        return iconSides.back();
    }

    // The plain icon, holding at least the size that answers `size`.
    const QIcon &drawn(const QSize &size)
    {
        // Different requests may share a side, so the list is kept by side and not by requested
        // size: 20 × 20 and 24 × 24 both need 24, and the second one draws nothing new.
        const int wanted = side(size);
        if (!m_drawnSides.contains(wanted)) {
            // Without this record every call would add the same pixmap to the icon again.
            m_drawnSides.append(wanted);
            // Goes through the shared pixmap cache, so two icons of the same symbol and colour
            // draw a size once while it stays cached.
            m_drawn.addPixmap(Symbols::pixmap(m_name, wanted, m_color));
        }
        return m_drawn;
    }

    QString m_name;
    QColor m_color;
    // Starts empty and gains a size when one is first asked for. drawn() is the one place that
    // fills it, and it should be read through drawn(), as otherwise the size needed may not be
    // there.
    QIcon m_drawn;
    QList<int> m_drawnSides;
};

} // namespace

namespace Symbols {

// True just for names with a row of their own. A name that file() answers with a fallback is not
// known, even though it can be drawn.
bool known(const QString &name)
{
    return table().contains(name);
}

QString file(const QString &name)
{
    // A row always wins over the fallbacks: "figure.run" has its own drawing, while a "figure."
    // name without a row gets that of "figure.mixed.cardio". Names outside that family end at
    // fallbackFile.
    const auto row = table().constFind(name);
    if (row != table().constEnd())
        return row->file;
    // A workout without a drawing of its own is still a workout, not an empty square.
    if (name.startsWith(u"figure."_s))
        return table().value(u"figure.mixed.cardio"_s).file;
    return fallbackFile;
}

bool mirrors(const QString &name)
{
    // value() gives a default Row for a missing name, so the fallback drawings are never flipped.
    return table().value(name).mirrors;
}

namespace {

// What one drawing of a symbol is: the pixmap cache's key and what draws it.
struct Drawing
{
    QString name;
    // The side of the square in logical units; draw() multiplies it by the ratio to get pixels.
    int size;
    QColor color;
    qreal devicePixelRatio;
    // Settled once in the constructor, from the direction and the symbol's row together. A symbol
    // that does not flip therefore has the same key in both directions and shares one cached
    // pixmap.
    bool mirrored;

    Drawing(const QString &symbol, int side, const QColor &colour, qreal ratio, Qt::LayoutDirection direction)
        : name(symbol)
        , size(side)
        , color(colour)
        , devicePixelRatio(ratio)
        , mirrored(direction == Qt::RightToLeft && mirrors(symbol))
    { }

    // Everything that changes the pixels has to be part of this, or one drawing would be returned
    // for another. "xmark" at 16, opaque red, ratio 2 and not mirrored gives
    // "qv.symbol|xmark|16|ffff0000|2|0". The colour goes in with its alpha, so a faded tone is an
    // entry of its own.
    QString key() const
    {
        return u"qv.symbol|%1|%2|%3|%4|%5"_s.arg(name)
            .arg(size)
            .arg(color.rgba(), 0, 16)
            .arg(devicePixelRatio)
            .arg(mirrored ? 1 : 0);
    }

    // Any thread, with a renderer no other thread uses meanwhile.
    QImage draw(QSvgRenderer &renderer) const
    {
        // 16 at ratio 1.5 makes 24 pixels. At least one, because an image of no size is null and
        // cannot be painted on.
        const int pixels = qMax(1, qRound(size * devicePixelRatio));
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. The colouring below goes by alpha, so whatever the
        // SVG leaves uncovered has to start transparent.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (mirrored) {
            // The two calls together send x to pixels - x. With 24 pixels, the left edge 0 lands
            // on 24 and the right edge on 0; the scaling alone would put the whole drawing left of
            // the image.
            painter.translate(pixels, 0);
            painter.scale(-1, 1);
        }
        // The bounds are in real pixels, since the image carries no ratio of its own; pixmap()
        // sets that on the finished QPixmap.
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        // The icons are drawn in one colour; keep their shape and take ours.
        painter.resetTransform();
        // SourceIn keeps the new colour in proportion to the alpha already there: edges stay
        // smooth, empty pixels stay empty, and the file's own colours vanish. A translucent colour
        // multiplies its alpha with the shape's.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
        return image;
    }
};

// Reads the file on the worker when nobody has yet; draws `ahead` there too, before the renderer
// is handed over, so that no two threads ever draw with one renderer.
void readAhead(const QString &name, std::optional<Drawing> ahead)
{
    // Resolved on the calling thread, which also sets up the table and the icon files before the
    // worker opens one.
    const QString path = file(name);
    symbol_files::Parsed entry;
    // Shared, because the task outlives this function and a std::promise cannot be copied along
    // with the closure that holds it.
    auto promise = std::make_shared<std::promise<std::shared_ptr<QSvgRenderer>>>();
    // The file is already parsed or being parsed, so nothing is queued and `ahead` is dropped.
    // Preparing "xmark" at 16 and then at 24 draws the 16 ahead; the 24 is drawn when pixmap()
    // asks for it.
    if (!symbol_files::claim(path, entry, *promise))
        return;
    // Taken here and not in the task, where the current thread would be the worker. prepare should
    // therefore be called on the thread that will draw the symbol.
    QThread *home = QThread::currentThread();
    // Its worker draws with Qt's globals, which the application object takes down with it.
    UntilQuit::drain(symbol_files::reader());
    symbol_files::reader().start([promise, path, home, ahead = std::move(ahead)] {
        std::shared_ptr<QSvgRenderer> parsed = symbol_files::parse(path, home);
        if (ahead)
            symbol_files::keepDrawn(ahead->key(), ahead->draw(*parsed));
        // Has to be the last step. Fulfilling the promise wakes the threads waiting for the
        // renderer, which then look for the image and may start to draw with the renderer
        // themselves.
        promise->set_value(std::move(parsed));
    });
}

} // namespace

// Tries the cheapest source first: the cache, then an image a worker drew ahead, then a drawing
// made here. It may block while a worker finishes this file or those queued before it. QPixmap
// belongs to the GUI thread, so this does too.
QPixmap pixmap(
    const QString &name, int size, const QColor &color, qreal devicePixelRatio, Qt::LayoutDirection direction)
{
    const Drawing drawing(name, size, color, devicePixelRatio, direction);
    const QString key = drawing.key();
    QPixmap result;
    // Asked before the renderer, so a cached symbol neither parses nor waits.
    if (QPixmapCache::find(key, &result))
        return result;
    // A worker drawing it ahead keeps it before handing the renderer over.
    QSvgRenderer &parsed = renderer(file(name));
    QImage image = symbol_files::takeDrawn(key);
    if (image.isNull())
        image = drawing.draw(parsed);
    // The worker leaves a QImage, which may be painted off the GUI thread; the step to a QPixmap
    // is made here.
    result = QPixmap::fromImage(std::move(image));
    // Makes the pixmap count as `size` logical units again: 32 pixels at ratio 2 are painted 16
    // wide. It is set before the insertion, so that a cached copy carries it too.
    result.setDevicePixelRatio(devicePixelRatio);
    // The cache has a size limit and may drop entries. The renderer is kept, so a dropped pixmap
    // costs a new drawing but no new parsing.
    QPixmapCache::insert(key, result);
    return result;
}

// Has the file parsed in the background without drawing it, for a caller that does not know the
// size or colour yet. Returns at once, and does nothing for a file already claimed.
void prepare(const QString &name)
{
    readAhead(name, std::nullopt);
}

void prepare(
    const QString &name, int size, const QColor &color, qreal devicePixelRatio, Qt::LayoutDirection direction)
{
    // The image is found again by its key, so these values must equal those pixmap() is called
    // with later. One prepared at ratio 1 is not used by a drawing at ratio 2, which then gains
    // the parsed file alone.
    readAhead(name, Drawing(name, size, color, devicePixelRatio, direction));
}

QIcon icon(const QString &name, const QColor &color)
{
    // QIcon takes ownership of the engine. Nothing is read or drawn until a size is asked for. The
    // colour is fixed here, so a change of skin needs a new icon.
    return QIcon(new SymbolIconEngine(name, color));
}

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color,
    Qt::LayoutDirection direction)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The largest square that fits, rounded to a whole unit so that the size in the cache key
    // stays an integer.
    const int side = qRound(qMin(rect.width(), rect.height()));
    const QPixmap drawn = pixmap(name, side, color, ratio, direction);
    // Centres the square in the rectangle: one of 30 × 21 at the origin gives a side of 21 and a
    // corner at (4.5, 0).
    const QPointF corner(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0);
    painter.drawPixmap(corner, drawn);
}

} // namespace Symbols
