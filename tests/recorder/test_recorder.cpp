#include "app/storyboard/scenes.h"
#include "fakes/fake_platform.h"
#include "player/mouse_click_sender.h"
#include "recorder/playback_item.h"
#include "recorder/recorder_view_controller.h"
#include "support/codes.h"
#include "support/table_editing.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace recorder {
void PrintTo(const PlaybackItem& it, std::ostream* os) {
    *os << "{" << it.actionType << ", " << it.key << ", \"" << it.keyString << "\", " << it.x
        << ", " << it.y << ", " << it.delay << "}";
}
} // namespace recorder

namespace {

using recorder::PlaybackItem;
using recorder::RecorderViewController;

// The recorder on its real form, with the fake platform.
struct Rec {
    fakes::FakePlatform p;
    RecorderViewController c;
    std::unique_ptr<QWidget> view;

    Rec() {
        c.viewLoader = [](platform::ViewController& vc) {
            return app::scenes::loadRecorderView(static_cast<RecorderViewController&>(vc));
        };
        view.reset(c.view());
    }
    QAbstractItemModel& model() {
        c.tableView->flushPendingUpdates();
        return *c.tableView->model();
    }
    int rows() { return model().rowCount(); }
    QString cell(int row, int column) {
        auto& m = model();
        return m.data(m.index(row, column)).toString();
    }
    QStringList rowTexts(int row) {
        QStringList out;
        for (int col = 0; col < model().columnCount(); ++col)
            out << cell(row, col);
        return out;
    }
    void edit(int row, int column, const QVariant& value) {
        auto& m = model();
        m.setData(m.index(row, column), value, Qt::EditRole);
    }
    void setBoxes(Qt::CheckState keyboard, Qt::CheckState mouse, Qt::CheckState delay) {
        for (auto [box, state] :
             {std::pair{c.btnKeyboard.data(), keyboard}, std::pair{c.btnMouseClick.data(), mouse},
              std::pair{c.btnDelay.data(), delay}}) {
            box->setTristate(state == Qt::PartiallyChecked);
            box->setCheckState(state);
        }
    }
    void press() { c.btnStartRecording->click(); }
};

PlaybackItem item(std::uint32_t type, std::uint16_t key = 0, std::string name = {}, double x = 0,
                  double y = 0, double delay = 0) {
    return PlaybackItem{type, key, std::move(name), x, y, delay};
}

using testsupport::rowCodes;

// What the playback window's player (no delegate) posts for the rows, without the times, once
// the list has run out and the player has let go of what it held.
std::string replay(fakes::FakePlatform& p, const std::vector<PlaybackItem>& items) {
    p.input.clear();
    auto player = player::MouseClickSender::create();
    player->setClickArray(recorder::makeActionList(items));
    bool finished = false;
    player->setExeFinished([&finished] { finished = true; });
    player->execute();
    for (int i = 0; i < 1000 && !finished; ++i)
        p.scheduler.advance(1);
    std::string s;
    for (const auto& posted : p.input.posted)
        s += (s.empty() ? "" : " | ") + fakes::FakeInput::describe(posted.event);
    return s;
}

// ---- the record and its answers -------------------------------------------------------------

TEST(PlaybackItem, NamesAndReplayAnswers) {
    struct Case {
        std::uint32_t type;
        const char* name;
        std::uint32_t button;
        bool keyDown;
        bool keyboard;
    };
    const Case cases[] = {
        {0, "Unknow", 0, false, false},           {1, "LeftMouseDown", 0, false, false},
        {2, "LeftMouseUp", 0, false, false},      {3, "RightMouseDown", 1, false, false},
        {4, "RightMouseUp", 1, false, false},     {5, "MouseMoved", 0, false, false},
        {6, "LeftMouseDragged", 0, false, false}, {7, "RightMouseDragged", 0, false, false},
        {8, "Placeholder", 0, false, true},       {9, "Placeholder", 0, false, true},
        {10, "KeyDown", 0, true, true},           {11, "KeyUp", 0, false, true},
        {12, "FlagsChanged", 0, false, true},     {13, "Unknow", 0, false, true},
        {99, "Unknow", 0, false, true},           {0xFFFFFFFFu, "Unknow", 0, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        const PlaybackItem it = item(k.type, 56, "Shift", 12.5, 800.25, 0.75);
        EXPECT_EQ(it.actionName(), k.name);
        const auto action = recorder::asDeviceAction(it);
        EXPECT_EQ(action->eventType(), k.type);
        EXPECT_EQ(action->eventButton(), k.button);
        EXPECT_EQ(action->isKeyDown(), k.keyDown);
        EXPECT_EQ(action->isKeyboard(), k.keyboard);
        EXPECT_EQ(action->keyCode(), 56);
        EXPECT_EQ(action->point(), (platform::Point{12.5, 800.25}));
        EXPECT_EQ(action->delay(), 0.75);
    }
}

TEST(PlaybackItem, ActionListIsAnOrderedCopy) {
    std::vector<PlaybackItem> list = {item(1, 0, "", 1, 2, 0.1), item(10, 0, "A"),
                                      item(2, 0, "", 3, 4)};
    const player::ActionList actions = recorder::makeActionList(list);
    list[0].x = 999;
    list.clear();
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0]->point(), (platform::Point{1, 2}));
    EXPECT_EQ(actions[1]->eventType(), 10u);
    EXPECT_EQ(actions[2]->point(), (platform::Point{3, 4}));
}

// ---- starting and stopping ------------------------------------------------------------------

TEST(Recorder, MaskFollowsTheBoxes) {
    constexpr auto on = Qt::Checked, off = Qt::Unchecked, mixed = Qt::PartiallyChecked;
    struct Case {
        Qt::CheckState keyboard, mouse;
        std::optional<std::uint64_t> mask;
    };
    using platform::kKeyboardEventMask, platform::kMouseEventMask;
    const Case cases[] = {
        {on, on, kKeyboardEventMask | kMouseEventMask},
        {off, on, kMouseEventMask},
        {on, off, kKeyboardEventMask},
        {off, off, std::nullopt},
        {mixed, on, std::nullopt},
        {on, mixed, std::nullopt},
        {mixed, off, std::nullopt},
        {mixed, mixed, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.keyboard << "/" << k.mouse);
        Rec r;
        r.setBoxes(k.keyboard, k.mouse, on);
        r.c.btnStartRecording->setEnabled(true); // reachable only if the form left it enabled
        r.press();
        // The controls switch whether or not a monitor was made.
        EXPECT_TRUE(r.c.isRecording);
        EXPECT_EQ(r.c.btnStartRecording->text(), "Stop Recording");
        EXPECT_FALSE(r.c.btnKeyboard->isEnabled());
        EXPECT_EQ(r.p.monitors.globalCount(), k.mask ? 1u : 0u);
        EXPECT_EQ(r.p.monitors.lastGlobalMask, k.mask);
        EXPECT_EQ(r.c.globalObserver.has_value(), k.mask.has_value());
        const auto token = r.c.globalObserver;

        // Every kind of event arrives; only the chosen ones are recorded.
        for (std::uint32_t type : {1u, 2u, 5u, 10u, 11u, 12u})
            r.p.monitors.deliver(type, 0);
        const std::size_t expected = !k.mask                                             ? 0
                                     : *k.mask == (kKeyboardEventMask | kMouseEventMask) ? 6
                                                                                         : 3;
        EXPECT_EQ(r.c.dataArray.size(), expected);

        r.press();
        EXPECT_FALSE(r.c.isRecording);
        EXPECT_EQ(r.c.btnStartRecording->text(), "Start Recording");
        EXPECT_EQ(r.p.monitors.globalCount(), 0u);
        EXPECT_EQ(r.p.monitors.removed, token ? std::vector<platform::MonitorToken>{*token}
                                              : std::vector<platform::MonitorToken>{});
        // A later start and stop with neither box removes nothing again.
        r.setBoxes(off, off, on);
        r.press();
        r.press();
        EXPECT_EQ(r.p.monitors.removed.size(), token ? 1u : 0u);
    }
}

TEST(Recorder, NoMonitorFromThePlatform) {
    Rec r;
    r.p.monitors.refuse = true;
    r.press();
    EXPECT_TRUE(r.c.isRecording);
    EXPECT_FALSE(r.c.globalObserver);
    r.press();
    EXPECT_FALSE(r.c.isRecording);
    EXPECT_TRUE(r.p.monitors.removed.empty());
}

TEST(Recorder, ControlsAroundARecording) {
    Rec r;
    r.c.fileNameTextField->setEnabled(false); // not ours to touch
    r.press();
    QWidget* controls[] = {r.c.btnKeyboard, r.c.tableView, r.c.btnMouseClick, r.c.btnDelay,
                           r.c.btnLoadFile, r.c.btnSaveAs, r.c.btnPlayback};
    for (QWidget* w : controls)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(r.c.btnStartRecording->isEnabled());
    EXPECT_EQ(r.c.btnStartRecording->text(), "Stop Recording");

    r.press(); // nothing was recorded: playback is enabled all the same
    for (QWidget* w : controls)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(r.c.btnStartRecording->text(), "Start Recording");
    EXPECT_FALSE(r.c.fileNameTextField->isEnabled());
    EXPECT_TRUE(r.c.dataArray.empty());
}

TEST(Recorder, StartButtonFollowsKeyboardAndMouseBoxes) {
    Rec r;
    // Through the form: clicking a box sends updateSetting.
    r.c.btnKeyboard->click(); // off, mouse still on
    EXPECT_TRUE(r.c.btnStartRecording->isEnabled());
    r.c.btnMouseClick->click(); // both off
    EXPECT_FALSE(r.c.btnStartRecording->isEnabled());
    r.c.btnDelay->click(); // not one of the two
    EXPECT_FALSE(r.c.btnStartRecording->isEnabled());
    r.c.btnMouseClick->click();
    EXPECT_TRUE(r.c.btnStartRecording->isEnabled());

    constexpr auto on = Qt::Checked, off = Qt::Unchecked, mixed = Qt::PartiallyChecked;
    const std::tuple<Qt::CheckState, Qt::CheckState, bool> cases[] = {
        {off, off, false},  {on, off, true},    {off, on, true},
        {mixed, off, true}, {off, mixed, true}, {mixed, mixed, true}};
    for (auto [keyboard, mouse, enabled] : cases) {
        r.setBoxes(keyboard, mouse, off);
        r.c.updateSetting();
        EXPECT_EQ(r.c.btnStartRecording->isEnabled(), enabled) << keyboard << "/" << mouse;
    }
}

// ---- recording ------------------------------------------------------------------------------

TEST(Recorder, RecordedLeftClickRows) {
    Rec r;
    r.p.scheduler.advance(3);
    r.press();
    r.p.screens.mouse = {512.5, 800.25};
    r.p.scheduler.advance(0.25);
    r.p.monitors.deliver(1);
    r.p.scheduler.advance(0.0625);
    r.p.monitors.deliver(2);
    r.press();

    ASSERT_EQ(r.rows(), 2);
    EXPECT_EQ(r.rowTexts(0), (QStringList{"1", "LeftMouseDown", "", "512.50", "800.25", "250.00"}));
    EXPECT_EQ(r.rowTexts(1), (QStringList{"2", "LeftMouseUp", "", "512.50", "800.25", "62.50"}));
    EXPECT_EQ(r.model().data(r.model().index(0, 0)).typeId(), QMetaType::Int);
    EXPECT_EQ(r.c.dataArray[0], item(1, 0, "", 512.5, 800.25, 0.25));
}

TEST(Recorder, KeyRowsCarryCodeNameAndThePointerOfTheMoment) {
    Rec r;
    r.setBoxes(Qt::Checked, Qt::Unchecked, Qt::Unchecked);
    r.press();
    r.p.screens.mouse = {10, 20};
    r.p.monitors.deliver(10, 0);
    r.p.screens.mouse = {30, 40};
    r.p.monitors.deliver(11, 0);
    r.p.monitors.deliver(12, 56, true);  // Shift pressed
    r.p.monitors.deliver(12, 56, false); // and released
    r.p.monitors.deliver(1);             // a click: not chosen
    r.p.monitors.deliver(10, 122);
    r.press();

    const std::vector<PlaybackItem> expected = {
        item(10, 0, "A", 10, 20), item(11, 0, "A", 30, 40), item(12, 56, "Shift", 30, 40),
        item(12, 56, "Shift", 30, 40), item(10, 122, "F1", 30, 40)};
    EXPECT_EQ(r.c.dataArray, expected);
    EXPECT_EQ(r.rowTexts(2), (QStringList{"3", "FlagsChanged", "Shift", "30.00", "40.00", "0.00"}));
    // The player toggles a modifier row: the pair replays as Shift's press and release. F1,
    // left down at the end of the list, is released when the list ends.
    EXPECT_EQ(replay(r.p, r.c.dataArray), "key 0 down | key 0 up | key 56 down | key 56 up | "
                                          "key 122 down | key 122 up");
}

TEST(Recorder, ModifierReleaseIsRecordedOnlyAfterItsRecordedPress) {
    struct Case {
        const char* name;
        std::vector<platform::InputEvent> events; // into the recording
        std::string rows;
        std::string replayed;
    };
    const platform::InputEvent altDown{12, 58, true}, altUp{12, 58, false}, shiftDown{12, 56, true},
        shiftUp{12, 56, false}, hDown{10, 4, true}, hUp{11, 4, false};
    const Case cases[] = {
        // Held before the start, or pressed while our own window had the focus.
        {"release without its press", {altUp, hDown, hUp}, "10/4 11/4", "key 4 down | key 4 up"},
        {"a second release",
         {altDown, altUp, altUp, hDown, hUp},
         "12/58 12/58 10/4 11/4",
         "key 58 down | key 58 up | key 4 down | key 4 up"},
        {"two modifiers interleaved",
         {shiftDown, altDown, shiftUp, hDown, hUp, altUp},
         "12/56 12/58 12/56 10/4 11/4 12/58",
         "key 56 down | key 58 down | key 56 up | key 4 down | key 4 up | key 58 up"},
        {"another modifier's release",
         {shiftDown, altUp, shiftUp},
         "12/56 12/56",
         "key 56 down | key 56 up"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rec r;
        r.setBoxes(Qt::Checked, Qt::Unchecked, Qt::Unchecked);
        r.press();
        for (const auto& e : k.events)
            r.p.monitors.deliver(e);
        r.press();
        EXPECT_EQ(rowCodes(r.c.dataArray), k.rows);
        EXPECT_EQ(replay(r.p, r.c.dataArray), k.replayed);
        EXPECT_TRUE(r.p.input.held.empty());
    }

    // A press recorded in one recording pairs with no release of the next; a dropped release
    // records no delay either, so the next row's delay counts from the row before it.
    Rec r;
    r.setBoxes(Qt::Checked, Qt::Unchecked, Qt::Checked);
    r.press();
    r.p.monitors.deliver(altDown);
    r.press();
    r.p.scheduler.advance(1);
    r.press();
    r.p.scheduler.advance(0.25);
    r.p.monitors.deliver(hDown);
    r.p.scheduler.advance(0.5);
    r.p.monitors.deliver(altUp);
    r.p.scheduler.advance(0.125);
    r.p.monitors.deliver(hUp);
    r.press();
    EXPECT_EQ(rowCodes(r.c.dataArray), "12/58 10/4 11/4");
    EXPECT_EQ(r.c.dataArray[2].delay, 0.625);
}

TEST(Recorder, DelaysOnTheMonotonicClock) {
    Rec r;
    r.p.scheduler.advance(100);
    r.press();
    EXPECT_EQ(r.c.lastDate, 100);
    for (double wait : {0.5, 0.25, 0.0, 1.5}) {
        r.p.scheduler.advance(wait);
        r.p.monitors.deliver(5);
    }
    EXPECT_EQ(r.c.lastDate, 102.25);
    r.p.scheduler.advance(7);
    r.press(); // the stop keeps lastDate
    EXPECT_EQ(r.c.lastDate, 102.25);

    // A second recording appends, and its first delay counts from its own start press.
    r.p.scheduler.advance(5);
    r.press();
    r.p.scheduler.advance(0.125);
    r.p.monitors.deliver(10, 1);
    r.press();

    std::vector<double> delays;
    for (const auto& it : r.c.dataArray)
        delays.push_back(it.delay);
    EXPECT_EQ(delays, (std::vector<double>{0.5, 0.25, 0.0, 1.5, 0.125}));
    EXPECT_EQ(r.rows(), 5);
    EXPECT_EQ(r.cell(4, 0), "5");
}

TEST(Recorder, DelayBoxOffOrMixedRecordsNoDelay) {
    for (auto state : {Qt::Unchecked, Qt::PartiallyChecked}) {
        SCOPED_TRACE(state);
        Rec r;
        r.setBoxes(Qt::Checked, Qt::Checked, state);
        r.p.scheduler.advance(4);
        r.press();
        for (int i = 0; i < 3; ++i) {
            r.p.scheduler.advance(0.5);
            r.p.monitors.deliver(1);
        }
        EXPECT_EQ(r.c.lastDate, 4); // the start alone moved it
        for (const auto& it : r.c.dataArray)
            EXPECT_EQ(it.delay, 0);
        EXPECT_EQ(r.cell(2, 5), "0.00");
    }
}

TEST(Recorder, AppendsAfterRowsAlreadyThere) {
    Rec r;
    // As a loaded file leaves them.
    r.c.dataArray = {item(99, 7, "", 1, 1, 2), item(3, 0, "", 5, 5, 0)};
    r.c.tableView->reloadData();
    r.press();
    r.p.monitors.deliver(4);
    r.press();
    ASSERT_EQ(r.rows(), 3);
    EXPECT_EQ(r.cell(0, 1), "Unknow");
    EXPECT_EQ(r.cell(1, 1), "RightMouseDown");
    EXPECT_EQ(r.rowTexts(2).mid(0, 2), (QStringList{"3", "RightMouseUp"}));
}

TEST(Recorder, EventAfterTheControllerIsGoneIsDropped) {
    fakes::FakePlatform p;
    auto c = std::make_unique<RecorderViewController>();
    auto box = std::make_unique<QCheckBox>();
    box->setChecked(true);
    c->btnKeyboard = box.get();
    c->startRecording();
    ASSERT_EQ(p.monitors.globalCount(), 1u);
    c->recordEvent({10, 0});
    EXPECT_EQ(c->dataArray.size(), 1u);
    c.reset();
    p.monitors.deliver(10, 0); // nothing to record into; no crash
    EXPECT_EQ(p.monitors.globalCount(), 1u);
}

TEST(Recorder, HundredThousandEventsKeptInOrderWithoutTableResets) {
    Rec r;
    auto* model = r.c.tableView->model();
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    r.press();
    constexpr int kEvents = 100000;
    const std::uint32_t types[] = {5, 1, 2, 10, 11, 12, 3, 4};
    int passes = 0;
    for (int i = 0; i < kEvents; ++i) {
        r.p.screens.mouse = {static_cast<double>(i), 0};
        r.p.monitors.deliver(types[i % 8], static_cast<std::uint16_t>(i % 64));
        if (i % 997 == 996) { // a pass of the loop after a burst
            QCoreApplication::processEvents();
            ++passes;
        }
    }
    // The table catches up within a frame of the last event.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == kEvents; }, 2000));
    r.press();

    ASSERT_EQ(r.c.dataArray.size(), static_cast<std::size_t>(kEvents));
    for (int i = 0; i < kEvents; ++i) {
        const PlaybackItem& it = r.c.dataArray[static_cast<std::size_t>(i)];
        ASSERT_EQ(it.actionType, types[i % 8]) << i;
        ASSERT_EQ(it.x, i) << i;
        const bool key = it.actionType >= 10;
        ASSERT_EQ(it.key, key ? i % 64 : 0) << i;
    }
    EXPECT_EQ(r.cell(kEvents - 1, 0), "100000");
    EXPECT_EQ(r.cell(kEvents - 1, 3), "99999.00");
    // At most one take-in per pass of the loop, and never a reset that asks for every row again.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(inserts.count(), 1);
    EXPECT_LE(inserts.count(), passes + 1);
}

TEST(Recorder, TableTakesInNewRowsOnTheNextPassThenAtMostOncePerFrame) {
    Rec r;
    auto* model = r.c.tableView->model();
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    r.press();
    r.p.monitors.deliver(1);
    EXPECT_EQ(model->rowCount(), 0); // not inside the event's own handling
    QCoreApplication::processEvents();
    EXPECT_EQ(model->rowCount(), 1); // the first after a quiet spell: the next pass
    r.p.monitors.deliver(2);
    r.p.monitors.deliver(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == 3; }, 1000));
    EXPECT_EQ(inserts.count(), 2);
    // A full reload meanwhile covers pending rows at once.
    r.p.monitors.deliver(5);
    r.c.tableView->reloadData();
    EXPECT_EQ(model->rowCount(), 4);
}

// ---- the table ------------------------------------------------------------------------------

TEST(RecorderTable, FormColumnsAndEditability) {
    Rec r;
    auto& m = r.model();
    ASSERT_EQ(m.columnCount(), 6);
    QStringList titles;
    for (int col = 0; col < 6; ++col)
        titles << m.headerData(col, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"#", "Type", "Key", "X", "Y", "Delay (ms)"}));
    r.c.dataArray = {item(1)};
    r.c.tableView->reloadData();
    for (int col = 0; col < 6; ++col)
        EXPECT_EQ(m.flags(m.index(0, col)).testFlag(Qt::ItemIsEditable), col >= 2) << col;
    EXPECT_TRUE(r.c.fileNameTextField->isReadOnly());
}

TEST(RecorderTable, ContentFollowsColumnPositionAndExtraColumnsAreEmpty) {
    Rec r;
    r.c.dataArray = {item(10, 12, "Q", 1.005, -2, 0.0015)};
    r.c.tableView->setColumns({"a", "b", "c", "d", "e", "f", "g"}, {});
    EXPECT_EQ(r.rowTexts(0), (QStringList{"1", "KeyDown", "Q", "1.00", "-2.00", "1.50", ""}));
    // The first column moved to the end: each position keeps showing its content.
    r.c.tableView->horizontalHeader()->moveSection(0, 6);
    EXPECT_EQ(r.cell(0, 0), "");  // logical 0 is now at position 6
    EXPECT_EQ(r.cell(0, 1), "1"); // logical 1 is at position 0
    EXPECT_EQ(r.cell(0, 2), "KeyDown");
    // No column, or a row the list does not have: no value.
    EXPECT_FALSE(r.c.objectValueForTableColumn(*r.c.tableView, nullptr, 0).isValid());
    auto* col = r.c.tableView->tableColumns()[0];
    EXPECT_FALSE(r.c.objectValueForTableColumn(*r.c.tableView, col, 1).isValid());
    EXPECT_FALSE(r.c.objectValueForTableColumn(*r.c.tableView, col, -1).isValid());
}

TEST(RecorderTable, Edits) {
    struct Case {
        std::uint32_t type;
        int column;
        QString text;
        PlaybackItem expected;
        QString shown;
    };
    const PlaybackItem base = item(10, 0, "A", 7, 8, 0.5);
    auto with = [&base](auto change) {
        PlaybackItem it = base;
        change(it);
        return it;
    };
    auto key = [&](std::uint16_t k, std::string name) {
        return with([&](PlaybackItem& it) {
            it.key = k;
            it.keyString = name;
        });
    };
    const Case cases[] = {
        {10, 2, "12", key(12, "Q"), "Q"},
        {11, 2, "56", key(56, "Shift"), "Shift"},
        {12, 2, "122", key(122, "F1"), "F1"},
        {10, 2, "abc", key(1, "S"), "S"},
        {10, 2, "70000", key(1, "S"), "S"},
        {10, 2, "-1", key(1, "S"), "S"},
        {10, 2, " 5", key(1, "S"), "S"},
        {10, 2, "5 ", key(1, "S"), "S"},
        {10, 2, "", key(1, "S"), "S"},
        {10, 2, "+5", key(5, "G"), "G"},
        {10, 2, "-0", key(0, "A"), "A"},
        {10, 2, "65535", key(65535, "Unknow"), "Unknow"},
        {10, 5, "250", with([](auto& it) { it.delay = 0.25; }), "250.00"},
        {10, 5, "1e3", with([](auto& it) { it.delay = 1; }), "1000.00"},
        {10, 5, "abc", with([](auto& it) { it.delay = 0; }), "0.00"},
        {10, 5, "", with([](auto& it) { it.delay = 0; }), "0.00"},
        {10, 5, "-20", with([](auto& it) { it.delay = -0.02; }), "-20.00"},
        {10, 3, "abc", with([](auto& it) { it.x = 0; }), "0.00"},
        {10, 3, "100.1", with([](auto& it) { it.x = static_cast<double>(100.1f); }), "100.10"},
        {10, 4, "-3.5", with([](auto& it) { it.y = -3.5; }), "-3.50"},
        {10, 4, " 1", with([](auto& it) { it.y = 0; }), "0.00"},
        {10, 0, "9", base, "2"},
        {10, 1, "KeyUp", base, "KeyDown"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.column << " '" << k.text.toStdString() << "'");
        Rec r;
        PlaybackItem first = base;
        first.actionType = k.type;
        r.c.dataArray = {item(1), first, item(2)};
        r.c.tableView->reloadData();
        QSignalSpy resets(r.c.tableView->model(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(r.c.tableView->model(), &QAbstractItemModel::dataChanged);
        r.edit(1, k.column, k.text);
        PlaybackItem expected = k.expected;
        expected.actionType = k.type;
        EXPECT_EQ(r.c.dataArray[1], expected);
        EXPECT_EQ(r.c.dataArray[0], item(1));
        EXPECT_EQ(r.c.dataArray[2], item(2));
        EXPECT_EQ(r.cell(1, k.column), k.shown);
        // Every row reloaded, also when nothing changed, and without a reset.
        ASSERT_EQ(changes.count(), 1);
        EXPECT_EQ(changes[0][0].toModelIndex(), r.model().index(0, 0));
        EXPECT_EQ(changes[0][1].toModelIndex(), r.model().index(2, 5));
        EXPECT_EQ(resets.count(), 0);
    }
}

TEST(RecorderTable, KeyEditOnAMouseRowKeepsItsName) {
    Rec r;
    r.c.dataArray = {item(1, 0, "", 4, 5, 0)};
    r.c.tableView->reloadData();
    r.edit(0, 2, QString("12"));
    EXPECT_EQ(r.c.dataArray[0], item(1, 12, "", 4, 5, 0));
    EXPECT_EQ(r.cell(0, 2), "");
}

TEST(RecorderTable, ValueThatIsNotTextIsIgnored) {
    Rec r;
    r.c.dataArray = {item(10, 0, "A", 1, 2, 3)};
    r.c.tableView->reloadData();
    QSignalSpy resets(r.c.tableView->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(r.c.tableView->model(), &QAbstractItemModel::dataChanged);
    r.edit(0, 2, 12);
    r.edit(0, 5, 1.5);
    r.c.setObjectValue(*r.c.tableView, QVariant(), r.c.tableView->tableColumns()[2], 0);
    // A row the list does not have.
    r.c.setObjectValue(*r.c.tableView, QString("4"), r.c.tableView->tableColumns()[2], 5);
    EXPECT_EQ(r.c.dataArray[0], item(10, 0, "A", 1, 2, 3));
    EXPECT_EQ(resets.count(), 0); // not reloaded
    EXPECT_EQ(changes.count(), 0);
}

// ---- editing through the view's own editors -----------------------------------------------

using testsupport::Leave;

// The recorder's form shown in a window, its table filled with `rows`.
struct ShownRec : Rec {
    explicit ShownRec(std::vector<PlaybackItem> rows) {
        c.dataArray = std::move(rows);
        c.tableView->reloadData();
        view->resize(640, 400);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    platform::TableView& table() { return *c.tableView; }
};

constexpr Leave kLeaves[] = {Leave::enter, Leave::tab, Leave::clickOtherRow, Leave::focusElsewhere};

TEST(RecorderTableEditor, StartsFromWhatTheEditTakesAndLeavingItChangesNothing) {
    // A key-down row of H (code 4) whose values two decimals cannot show; its y is a value
    // the coordinate edit's 32-bit reading gives.
    const PlaybackItem row = item(10, 4, "H", 512.3456, static_cast<double>(100.1f), 0.0125);
    const struct {
        int column;
        const char* start;
    } columns[] = {{2, "4"}, {3, "512.3456"}, {4, "100.1"}, {5, "12.5"}};
    for (const auto& col : columns) {
        for (const Leave how : kLeaves) {
            SCOPED_TRACE(testing::Message() << "column " << col.column << ", " << leaveName(how));
            ShownRec r({item(1, 0, "", 1, 2, 0), row, item(2, 0, "", 1, 2, 0)});
            testsupport::QtWarnings warnings;
            QLineEdit* editor = testsupport::openEditor(r.table(), 1, col.column);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->text(), QString(col.start));
            testsupport::leaveEditor(r.table(), *editor, how, 2, r.c.fileNameTextField);
            EXPECT_EQ(r.c.dataArray[1], row);
            EXPECT_EQ(r.rowTexts(1),
                      (QStringList{"2", "KeyDown", "H", "512.35", "100.10", "12.50"}));
            EXPECT_EQ(warnings.messages, QStringList());
        }
    }
}

TEST(RecorderTableEditor, TypedTextKeepsTheTextRules) {
    const struct {
        int column;
        const char* typed;
        PlaybackItem stored;
        const char* shown;
    } cases[] = {
        {2, "12", item(10, 12, "Q", 7, 8, 0.5), "Q"},
        {2, "abc", item(10, 1, "S", 7, 8, 0.5), "S"},
        {2, "", item(10, 1, "S", 7, 8, 0.5), "S"},
        {3, "100.1", item(10, 4, "H", static_cast<double>(100.1f), 8, 0.5), "100.10"},
        {3, "abc", item(10, 4, "H", 0, 8, 0.5), "0.00"},
        {4, "-3.25", item(10, 4, "H", 7, -3.25, 0.5), "-3.25"},
        {5, "250", item(10, 4, "H", 7, 8, 0.25), "250.00"},
        {5, "", item(10, 4, "H", 7, 8, 0), "0.00"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.column << " '" << k.typed << "'");
        ShownRec r({item(10, 4, "H", 7, 8, 0.5)});
        testsupport::QtWarnings warnings;
        QLineEdit* editor = testsupport::openEditor(r.table(), 0, k.column);
        ASSERT_NE(editor, nullptr);
        testsupport::typeInto(*editor, k.typed);
        testsupport::leaveEditor(r.table(), *editor, Leave::enter, 0, nullptr);
        EXPECT_EQ(r.c.dataArray[0], k.stored);
        EXPECT_EQ(r.cell(0, k.column), QString(k.shown));
        EXPECT_EQ(warnings.messages, QStringList());
    }
}

TEST(RecorderTableEditor, AnEditDeepInALongListKeepsScrollCurrentCellAndSelection) {
    std::vector<PlaybackItem> rows;
    for (int i = 0; i < 1000; ++i)
        rows.push_back(item(5, 0, "", i, 2 * i, 0.001));
    ShownRec r(std::move(rows));
    auto& t = r.table();
    QSignalSpy resets(t.model(), &QAbstractItemModel::modelReset);
    testsupport::QtWarnings warnings;
    // Row 800 (the 800th) selected by a click on its type cell, then its x edited.
    const QModelIndex typeCell = t.model()->index(799, 1);
    t.scrollTo(typeCell, QAbstractItemView::PositionAtCenter);
    QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, t.visualRect(typeCell).center());
    const int scrolled = t.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    QLineEdit* editor = testsupport::openEditor(t, 799, 3);
    ASSERT_NE(editor, nullptr);
    testsupport::typeInto(*editor, "5");
    testsupport::leaveEditor(t, *editor, Leave::enter, 0, nullptr);

    EXPECT_EQ(r.c.dataArray[799].x, 5);
    EXPECT_EQ(r.cell(799, 3), "5.00");
    EXPECT_EQ(t.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(t.currentIndex(), t.model()->index(799, 3));
    const QModelIndexList selected = t.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 799);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(warnings.messages, QStringList());
}

// ---- the context menu -----------------------------------------------------------------------

TEST(RecorderMenu, RebuildDeleteAndClearAll) {
    Rec r;
    platform::Menu* menu = r.c.tableView->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->delegate(), &r.c);
    r.c.dataArray = {item(1, 0, "", 1), item(2, 0, "", 2), item(5, 0, "", 3)};
    r.c.tableView->reloadData();

    // Below the rows before any right-click on one: nothing to show.
    r.c.tableView->openContextMenuForRow(-1);
    EXPECT_EQ(menu->numberOfItems(), 0);

    r.c.tableView->openContextMenuForRow(1);
    ASSERT_EQ(menu->itemTitles(), (QStringList{"Delete", "Clear All"}));
    EXPECT_EQ(r.c.numberOfItemsInMenu(*menu), 2);
    menu->performItem(0);
    ASSERT_EQ(r.rows(), 2);
    EXPECT_EQ(r.rowTexts(0).mid(0, 4), (QStringList{"1", "LeftMouseDown", "", "1.00"}));
    EXPECT_EQ(r.rowTexts(1).mid(0, 4), (QStringList{"2", "MouseMoved", "", "3.00"}));

    // Then below the last row: the same items; Delete removes nothing.
    r.c.tableView->openContextMenuForRow(5);
    ASSERT_EQ(menu->itemTitles(), (QStringList{"Delete", "Clear All"}));
    menu->performItem(0);
    EXPECT_EQ(r.c.dataArray.size(), 2u);
    menu->performItem(1);
    EXPECT_TRUE(r.c.dataArray.empty());
    EXPECT_EQ(r.rows(), 0);
    EXPECT_TRUE(r.c.btnPlayback->isEnabled());
}

TEST(RecorderMenu, DeleteOfARowNoLongerThere) {
    Rec r;
    r.c.dataArray = {item(1), item(2)};
    r.c.tableView->reloadData();
    r.c.tableView->openContextMenuForRow(1);
    r.c.dataArray.pop_back(); // the list changed under the open menu
    r.c.tableView->menu()->performItem(0);
    EXPECT_EQ(r.c.dataArray, std::vector<PlaybackItem>{item(1)});
}

TEST(Recorder, ObservesThePlaybackRequest) {
    Rec r;
    // The answer comes with the playback window; until then a request changes nothing.
    r.c.dataArray = {item(1)};
    r.p.notifications.post("GetActionNotification", std::string("not a reply"));
    r.p.notifications.post("GetActionNotification");
    EXPECT_EQ(r.c.dataArray.size(), 1u);
}

} // namespace
