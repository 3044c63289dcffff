// The recorder's load and save actions on real files, with the fake panels, alerts and console.

#include "actionlist/archive_builder.h"
#include "app/storyboard/scenes.h"
#include "fakes/fake_platform.h"
#include "platform/qt/qt_file_panels.h"
#include "recorder/action_list_items.h"
#include "recorder/actionlist/action_list.h"
#include "recorder/recorder_view_controller.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using actionlist::testing::ArchiveBuilder;
using actionlist::testing::Bytes;
using actionlist::testing::listArchive;
using actionlist::testing::Object;
using actionlist::testing::Uid;
using recorder::PlaybackItem;
using recorder::RecorderViewController;

using actionlist::kDecodeError;

// The recorder on its real form, shown, so that it has a window for alert sheets; that window
// is the key window for the panels.
struct Rec {
    fakes::FakePlatform p;
    std::unique_ptr<RecorderViewController> c = std::make_unique<RecorderViewController>();
    std::unique_ptr<QWidget> view;
    QTemporaryDir dir;

    Rec() {
        c->viewLoader = [](platform::ViewController& vc) {
            return app::scenes::loadRecorderView(static_cast<RecorderViewController&>(vc));
        };
        view.reset(c->view());
        view->show();
        p.app.overrideKeyWindow(view.get());
    }
    std::string path(const std::string& name) const {
        return dir.filePath(name.c_str()).toStdString();
    }
    std::string write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path(name);
    }
    // What the folder holds, hidden files included.
    QStringList names() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    int tableRows() {
        c->tableView->flushPendingUpdates();
        return c->tableView->model()->rowCount();
    }
    std::vector<std::string> alerts() const {
        std::vector<std::string> out;
        for (const auto& s : p.alerts.sheets) {
            EXPECT_EQ(s.window, view.get());
            out.push_back(s.alert.messageText);
        }
        return out;
    }
    // A list, field and button that a failed reading must leave as they are.
    void setPrevious() {
        c->dataArray = {{1, 0, "", 10, 20, 0.5}, {10, 0, "A", 30, 40, 0}};
        c->tableView->reloadData();
        c->fileNameTextField->setText("old.plist");
        c->fileNameTextField->setToolTip("old tip");
        c->btnPlayback->setEnabled(false);
    }
    void expectPrevious() {
        EXPECT_EQ(c->dataArray,
                  (std::vector<PlaybackItem>{{1, 0, "", 10, 20, 0.5}, {10, 0, "A", 30, 40, 0}}));
        EXPECT_EQ(tableRows(), 2);
        EXPECT_EQ(c->fileNameTextField->text(), "old.plist");
        EXPECT_EQ(c->fileNameTextField->toolTip(), "old tip");
        EXPECT_FALSE(c->btnPlayback->isEnabled());
    }
};

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void expectSameItems(const std::vector<PlaybackItem>& got, const std::vector<PlaybackItem>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].actionType, want[i].actionType);
        EXPECT_EQ(got[i].key, want[i].key);
        EXPECT_EQ(got[i].keyString, want[i].keyString);
        EXPECT_TRUE(sameBits(got[i].x, want[i].x)) << got[i].x << " vs " << want[i].x;
        EXPECT_TRUE(sameBits(got[i].y, want[i].y)) << got[i].y << " vs " << want[i].y;
        EXPECT_TRUE(sameBits(got[i].delay, want[i].delay)) << got[i].delay;
    }
}

// ---- saving and loading back ----------------------------------------------------------------

TEST(RecorderFile, RecordedListSurvivesSaveAndLoadBitForBit) {
    Rec r;
    r.c->btnKeyboard->setCheckState(Qt::Checked);
    r.c->btnMouseClick->setCheckState(Qt::Checked);
    r.c->btnDelay->setCheckState(Qt::Checked);
    r.c->btnStartRecording->click();
    const struct {
        std::uint32_t type;
        std::uint16_t key;
        platform::Point at;
        double wait;
    } events[] = {
        {1, 0, {0.1 + 0.2, 899.999999999}, 0.1}, {2, 0, {-0.0, 1e-300}, 1.0 / 3},
        {10, 56, {5e-324, 1440}, 0.0},           {11, 0, {12.5, 7}, 2.5},
        {12, 122, {1e300, -3.25}, 0.001},        {5, 0, {700.123456789, 450.5}, 0.2},
    };
    for (const auto& e : events) {
        r.p.scheduler.advance(e.wait);
        r.p.screens.mouse = e.at;
        r.p.monitors.deliver(e.type, e.key);
    }
    r.c->btnStartRecording->click();
    const std::vector<PlaybackItem> recorded = r.c->dataArray;
    ASSERT_EQ(recorded.size(), std::size(events));
    ASSERT_EQ(recorded[2].keyString, "Shift");

    const QString shownName = r.c->fileNameTextField->text();
    r.c->saveFile();
    ASSERT_EQ(r.p.panels.requests.size(), 1u);
    r.p.panels.complete(platform::ModalResponseOK, r.path("rec"));
    EXPECT_EQ(r.c->saveURL, r.path("rec"));
    EXPECT_EQ(r.p.console.lines,
              std::vector<std::string>{"save Path = file://" + r.path("rec.plist")});
    EXPECT_TRUE(r.alerts().empty());
    EXPECT_EQ(r.c->fileNameTextField->text(), shownName); // saving shows no name

    r.c->clearAllItem();
    r.c->btnPlayback->setEnabled(false);
    r.c->loadFile();
    ASSERT_EQ(r.p.panels.requests.size(), 2u);
    r.p.panels.complete(platform::ModalResponseOK, r.path("rec.plist"));
    EXPECT_TRUE(r.alerts().empty());
    expectSameItems(r.c->dataArray, recorded);
    EXPECT_EQ(r.tableRows(), 6);
    EXPECT_EQ(r.c->fileNameTextField->text(), "rec.plist");
    EXPECT_EQ(r.c->fileNameTextField->toolTip(), "rec.plist");
    EXPECT_TRUE(r.c->btnPlayback->isEnabled());
    EXPECT_EQ(r.c->saveURL, r.path("rec")); // loading leaves it
}

TEST(RecorderFile, PanelsOnTheRecordersWindowAndCancelling) {
    Rec r;
    // Another window is the key window: the panels still go to the window of the buttons.
    QWidget other;
    r.p.app.overrideKeyWindow(&other);
    r.c->loadFile();
    r.c->dataArray = {{1, 0, "", 1, 2, 0}};
    r.c->saveFile();
    ASSERT_EQ(r.p.panels.requests.size(), 2u);
    const auto& open = r.p.panels.requests[0];
    EXPECT_TRUE(open.open);
    EXPECT_EQ(open.window, r.view.get());
    EXPECT_EQ(open.openOptions.allowedFileTypes, std::vector<std::string>{"plist"});
    EXPECT_EQ(open.openOptions.prompt, "Choose File");
    EXPECT_FALSE(open.openOptions.allowsMultipleSelection);
    const auto& save = r.p.panels.requests[1];
    EXPECT_FALSE(save.open);
    EXPECT_EQ(save.window, r.view.get());
    EXPECT_TRUE(save.saveOptions.extensionHidden);
    EXPECT_EQ(save.saveOptions.defaultSuffix, "plist");

    // Cancelling either panel changes nothing: no file, no line, saveURL kept.
    r.c->saveURL = r.path("before");
    r.p.panels.requests[1].completion(platform::ModalResponseCancel, r.path("cancelled"));
    r.p.panels.requests[0].completion(platform::ModalResponseCancel, r.path("cancelled.plist"));
    EXPECT_EQ(r.c->saveURL, r.path("before"));
    EXPECT_EQ(r.c->dataArray.size(), 1u);
    EXPECT_TRUE(r.p.console.lines.empty());
    EXPECT_TRUE(r.alerts().empty());
    EXPECT_TRUE(r.names().isEmpty());

    // With no key window at all they still show; with the view in no window they do not.
    r.p.app.overrideKeyWindow(nullptr);
    r.c->loadFile();
    r.c->saveFile();
    EXPECT_EQ(r.p.panels.requests.size(), 4u);
    r.view->hide();
    r.c->loadFile();
    r.c->saveFile();
    EXPECT_EQ(r.p.panels.requests.size(), 4u);

    // A panel closing after the controller is gone does nothing.
    r.view->show();
    r.c->saveFile();
    r.c->loadFile();
    r.view.reset();
    r.c.reset();
    r.p.panels.requests[5].completion(platform::ModalResponseOK, r.path("gone.plist"));
    r.p.panels.requests[4].completion(platform::ModalResponseOK, r.path("gone"));
    EXPECT_TRUE(r.names().isEmpty());
    EXPECT_TRUE(r.p.console.lines.empty());
}

TEST(RecorderFile, SavingAnEmptyListShowsAnAlertAndNoPanel) {
    Rec r;
    r.c->saveFile();
    EXPECT_EQ(r.alerts(), std::vector<std::string>{"No operation that can be saved"});
    EXPECT_TRUE(r.p.panels.requests.empty());

    // With no window to carry the sheet, nothing is shown.
    r.view->hide();
    r.c->saveFile();
    EXPECT_EQ(r.p.alerts.sheets.size(), 1u);
    EXPECT_TRUE(r.p.panels.requests.empty());
}

TEST(RecorderFile, PlistIsAppendedOnlyWhenTheNameLacksIt) {
    const struct {
        const char* chosen;
        const char* written;
        const char* urlTail;
    } cases[] = {
        {"list", "list.plist", "list.plist"},
        {"list.plist", "list.plist", "list.plist"}, // not doubled
        {"list.txt", "list.txt.plist", "list.txt.plist"},
        {"a.plist.bak", "a.plist.bak.plist", "a.plist.bak.plist"},
        {"my list", "my list.plist", "my%20list.plist"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.chosen);
        Rec r;
        r.c->dataArray = {{10, 0, "A", 1, 2, 0.25}};
        r.c->saveFile();
        r.p.panels.complete(platform::ModalResponseOK, r.path(k.chosen));
        EXPECT_EQ(r.c->saveURL, r.path(k.chosen));
        EXPECT_EQ(r.p.console.lines,
                  std::vector<std::string>{"save Path = file://" + r.dir.path().toStdString() +
                                           "/" + k.urlTail});
        EXPECT_EQ(r.names(), QStringList{k.written});
        EXPECT_EQ(fileBytes(r.path(k.written)),
                  actionlist::encodeActionList({{10, 0, 1, 2, 0.25}}));
        EXPECT_TRUE(r.alerts().empty());
    }
}

TEST(RecorderFile, NoSaveLocationWritesNothing) {
    Rec r;
    r.c->dataArray = {{1, 0, "", 1, 2, 0}};
    r.c->writeActionList();
    r.c->saveFile();
    r.p.panels.complete(platform::ModalResponseOK, std::nullopt);
    EXPECT_EQ(r.c->saveURL, std::nullopt);
    EXPECT_TRUE(r.p.console.lines.empty());
    EXPECT_TRUE(r.alerts().empty());
}

// The panel asked about the name it handed back; a name that gains the extension here names
// another file, which is replaced only when the user says so.
TEST(RecorderFile, AFileTheNameGainedIsNotReplacedUnasked) {
    Rec r;
    r.c->dataArray = {{10, 0, "A", 1, 2, 0.25}};
    const Bytes written = actionlist::encodeActionList({{10, 0, 1, 2, 0.25}});
    const Bytes old{'o', 'l', 'd'};
    const std::string target = r.write("list.txt.plist", old);
    const std::vector<std::string> line{"save Path = file://" + target};

    for (const int answer : {platform::AlertSecondButtonReturn, platform::AlertFirstButtonReturn}) {
        SCOPED_TRACE(answer);
        r.p.alerts.sheets.clear();
        r.c->saveFile();
        r.p.panels.complete(platform::ModalResponseOK, r.path("list.txt"));
        ASSERT_EQ(r.alerts(), std::vector<std::string>{
                                  "“list.txt.plist” already exists. Do you want to replace it?"});
        const platform::Alert& asked = r.p.alerts.sheets[0].alert;
        EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Replace", "Cancel"}));
        EXPECT_NE(
            asked.informativeText.find("“" + r.dir.path().section('/', -1).toStdString() + "”"),
            std::string::npos)
            << asked.informativeText;
        EXPECT_EQ(fileBytes(target), old) << "nothing is written before the answer";
        EXPECT_TRUE(r.p.console.lines.empty());
        r.p.alerts.answerSheet(answer);
        const bool replace = answer == platform::AlertFirstButtonReturn;
        EXPECT_EQ(fileBytes(target), replace ? written : old);
        EXPECT_EQ(r.p.console.lines, replace ? line : std::vector<std::string>{});
        EXPECT_EQ(r.names(), QStringList{"list.txt.plist"});
    }

    // With no window for a sheet the question is a modal alert; Cancel keeps the file.
    r.write("list.txt.plist", old);
    r.p.console.lines.clear();
    r.view->hide();
    r.p.alerts.modalAnswers = {platform::AlertSecondButtonReturn};
    r.c->writeActionList();
    ASSERT_EQ(r.p.alerts.modals.size(), 1u);
    EXPECT_EQ(r.p.alerts.modals[0].messageText,
              "“list.txt.plist” already exists. Do you want to replace it?");
    EXPECT_EQ(fileBytes(target), old);
    EXPECT_TRUE(r.p.console.lines.empty());

    // A name the panel handed back with the extension is the one it asked about.
    r.c->saveURL = target;
    r.c->writeActionList();
    EXPECT_EQ(fileBytes(target), written);
    EXPECT_EQ(r.p.alerts.modals.size(), 1u);
    EXPECT_EQ(r.p.console.lines, line);
}

// Through the real dialogs, from a window that is not the active one: the save dialog asks about
// the file that is then written, and the list loads back.
TEST(RecorderFile, RealDialogsOnAnInactiveWindowAskAboutTheFileWritten) {
    Rec r;
    platform::QtFilePanels realPanels;
    platform::Services services = platform::services();
    services.panels = &realPanels;
    const platform::ScopedServices guard(services);
    QWidget other;
    other.show();
    r.p.app.overrideKeyWindow(&other); // another window has the focus
    r.c->dataArray = {{1, 0, "", 10.25, 20.5, 0.125}, {10, 4, "H", 30, 40, 1}};
    const std::string target = r.write("take.plist", {'o', 'l', 'd'});

    QTest::mouseClick(r.c->btnSaveAs, Qt::LeftButton);
    auto* dialog = r.view->findChild<QFileDialog*>();
    ASSERT_TRUE(dialog) << "the panel opens on the recorder's window";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(other.findChild<QFileDialog*>());
    dialog->setDirectory(r.dir.path());
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    name->setText("take");
    std::optional<QString> asked;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answer.stop();
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        }
    });
    answer.start(10);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(asked, "take.plist already exists.\nDo you want to replace it?");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.p.console.lines.empty(); }));
    EXPECT_EQ(r.c->saveURL, target);
    EXPECT_EQ(r.p.console.lines, std::vector<std::string>{"save Path = file://" + target});
    EXPECT_TRUE(r.alerts().empty()) << "the dialog's question was the only one";
    EXPECT_EQ(fileBytes(target),
              actionlist::encodeActionList({{1, 0, 10.25, 20.5, 0.125}, {10, 4, 30, 40, 1}}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(r.view->findChild<QFileDialog*>());

    const std::vector<PlaybackItem> saved = r.c->dataArray;
    r.c->clearAllItem();
    QTest::mouseClick(r.c->btnLoadFile, Qt::LeftButton);
    dialog = r.view->findChild<QFileDialog*>();
    ASSERT_TRUE(dialog) << "the panel opens on the recorder's window";
    EXPECT_TRUE(dialog->isVisible());
    dialog->setDirectory(r.dir.path());
    dialog->selectFile(QString::fromStdString(target));
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.c->dataArray.empty(); }));
    expectSameItems(r.c->dataArray, saved);
    EXPECT_EQ(r.c->fileNameTextField->text(), "take.plist");
}

// A failed write is printed and shown, and never leaves a broken file in place of a good one.
TEST(RecorderFile, FailedWritesAreShownAndKeepTheOldFile) {
    Rec r;
    r.c->dataArray = {{1, 0, "", 1, 2, 0}, {2, 0, "", 3, 4, 0.5}};
    r.write("afile", {'x'});
    r.c->saveURL = r.path("afile") + "/list"; // a path component that is a file
    r.c->writeActionList();
    const std::string notDir = "The folder “afile” doesn’t exist.";
    EXPECT_EQ(r.p.console.lines,
              (std::vector<std::string>{"save Path = file://" + r.path("afile/list.plist"),
                                        "save error " + notDir}));
    EXPECT_EQ(r.alerts(), std::vector<std::string>{notDir});

    // The disk fills up while writing over a good file: the good file stays as it was.
    const Bytes good = actionlist::encodeActionList({{5, 0, 9, 9, 9}});
    const std::string target = r.write("keep.plist", good);
    r.c->saveURL = target; // as the panel hands it back, having asked about it
    r.p.console.lines.clear();
    r.p.alerts.sheets.clear();
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    r.c->writeActionList();
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(fileBytes(target), good);
    EXPECT_EQ(r.names(), (QStringList{"afile", "keep.plist"}));
    ASSERT_EQ(r.p.console.lines.size(), 2u);
    ASSERT_EQ(r.alerts().size(), 1u);
    EXPECT_EQ(r.p.console.lines[1], "save error " + r.alerts()[0]);
    EXPECT_NE(r.alerts()[0].find("“keep.plist”"), std::string::npos) << r.alerts()[0];
}

// ---- reading --------------------------------------------------------------------------------

Bytes rootArray() {
    ArchiveBuilder a;
    a.array({a.str("list")});
    return a.bytes();
}

Bytes emptyRoot() {
    ArchiveBuilder a;
    a.dict({}, {});
    return a.bytes();
}

Bytes rootWith(const std::string& key, bool listIsString) {
    ArchiveBuilder a;
    const Uid root = a.reserve();
    const Uid value = listIsString ? a.str("rows") : a.array({});
    const Uid k = a.str(key);
    a.set(root, {{"NS.keys", actionlist::testing::Uids{{k}}},
                 {"NS.objects", actionlist::testing::Uids{{value}}},
                 {"$class", a.cls("NSDictionary")}});
    return a.bytes();
}

TEST(RecorderFile, FailedReadingsAlertAndLeaveEverything) {
    struct Case {
        const char* what;
        std::optional<Bytes> bytes; // the file's contents; none: see `path`
        std::optional<std::string> path;
        std::string alert;
    };
    const std::vector<Case> cases = {
        {"no location", std::nullopt, std::nullopt, "File is not exist"},
        {"missing file", std::nullopt, "missing.plist",
         "The file “missing.plist” couldn’t be opened because there is no such file."},
        {"a folder", std::nullopt, "folder.plist", "The file “folder.plist” couldn’t be opened."},
        {"not an archive", Bytes{'h', 'e', 'l', 'l', 'o'}, {}, kDecodeError},
        {"empty file", Bytes{}, {}, kDecodeError},
        {"root array", rootArray(), {}, "File is not exist"},
        {"empty root", emptyRoot(), {}, "Uncorrect content"},
        {"list a string", rootWith("list", true), {}, "Uncorrect content"},
        {"no list", rootWith("rows", false), {}, "Uncorrect content"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Rec r;
        r.setPrevious();
        std::optional<std::string> location =
            k.path ? std::optional(r.path(*k.path)) : std::nullopt;
        if (k.bytes)
            location = r.write("case.plist", *k.bytes);
        if (k.path == "folder.plist")
            fs::create_directory(*location);
        r.c->readActionList(location);
        EXPECT_EQ(r.alerts(), std::vector<std::string>{k.alert});
        r.expectPrevious();

        // The same with no window: no alert, and still nothing changes.
        r.view->hide();
        r.c->readActionList(location);
        EXPECT_EQ(r.p.alerts.sheets.size(), 1u);
        r.expectPrevious();
    }
}

// Only regular files up to the limit are read: nothing endless, huge or blocking reaches the
// reader, and the current list stays.
TEST(RecorderFile, EndlessHugeAndBlockingFilesAreRefusedBeforeReading) {
    const std::string notRegular = "” couldn’t be opened because it isn’t a regular file.";
    const std::string tooLarge = "” couldn’t be opened because it is too large.";
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string alertTail;
    } cases[] = {
        {"zero.plist", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         notRegular},
        {"fifo.plist", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         notRegular},
        {"tebibyte.plist",
         [](const std::string& p) {
             std::ofstream{p};
             fs::resize_file(p, std::uintmax_t{1} << 40); // sparse
         },
         tooLarge},
        {"overlimit.plist",
         [](const std::string& p) {
             std::ofstream{p};
             fs::resize_file(p, actionlist::kMaxFileBytes + 1);
         },
         tooLarge},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Rec r;
        r.setPrevious();
        k.make(r.path(k.name));
        r.c->readActionList(r.path(k.name)); // a FIFO with no writer must not block here
        EXPECT_EQ(r.alerts(),
                  std::vector<std::string>{"The file “" + std::string(k.name) + k.alertTail});
        r.expectPrevious();
    }
}

TEST(RecorderFile, BadElementsAreSkippedAndKeysNamed) {
    const Bytes bytes = listArchive([](ArchiveBuilder& a) {
        using O = Object;
        auto rowWith = [&](std::vector<std::pair<std::string, O>> entries) {
            std::vector<std::pair<std::string, Uid>> e;
            for (auto& [k, v] : entries)
                e.push_back({k, a.add(std::move(v))});
            return a.dictOf(e);
        };
        return std::vector<Uid>{
            a.row(O::real(1.5), O::real(2), O::integer(1), O::integer(0), O::real(0.25)),
            a.row(O::real(1), O::real(1), O::integer(10), O::integer(70000), O::real(0)),
            a.row(O::real(1), O::real(1), O::integer(-1), O::integer(0), O::real(0)),
            rowWith({{"x", O::real(1)},
                     {"y", O::real(1)},
                     {"actionType", O::integer(1)},
                     {"key", O::integer(0)}}), // no delay
            a.row(O::integer(100), O::real(-7), O::integer(10), O::integer(0), O::real(0.5)),
            a.row(O::real(1), O::real(1), O::real(10.5), O::integer(0), O::real(0)),
            a.str("not a row"),
            rowWith({{"x", O::real(3)},
                     {"y", O::real(4)},
                     {"actionType", O::integer(12)},
                     {"key", O::integer(56)},
                     {"delay", O::real(1)},
                     {"extra", O::real(9)}}),
            a.row(O::real(0), O::real(0), O::integer(3), O::integer(56), O::real(0)),
        };
    });
    Rec r;
    r.setPrevious();
    r.c->readActionList(r.write("mixed.plist", bytes));
    EXPECT_TRUE(r.alerts().empty());
    expectSameItems(r.c->dataArray, {{1, 0, "", 1.5, 2, 0.25},
                                     {10, 0, "A", 100, -7, 0.5},
                                     {12, 56, "Shift", 3, 4, 1},
                                     {3, 56, "", 0, 0, 0}}); // a mouse action has no key name
    EXPECT_EQ(r.tableRows(), 4);
    EXPECT_EQ(r.c->fileNameTextField->text(), "mixed.plist");
    EXPECT_TRUE(r.c->btnPlayback->isEnabled());
}

TEST(RecorderFile, AnAcceptedListWithoutRowsEmptiesTheList) {
    const Bytes empty = listArchive([](ArchiveBuilder&) { return std::vector<Uid>{}; });
    const Bytes allSkipped = listArchive([](ArchiveBuilder& a) {
        return std::vector<Uid>{a.str("x"),
                                a.row(Object::real(1), Object::real(1), Object::integer(1),
                                      Object::integer(65536), Object::real(0))};
    });
    for (const Bytes* bytes : {&empty, &allSkipped}) {
        Rec r;
        r.setPrevious();
        r.c->btnPlayback->setEnabled(true);
        r.c->readActionList(r.write("none.plist", *bytes));
        EXPECT_TRUE(r.alerts().empty());
        EXPECT_TRUE(r.c->dataArray.empty());
        EXPECT_EQ(r.tableRows(), 0);
        EXPECT_EQ(r.c->fileNameTextField->text(), "none.plist");
        EXPECT_EQ(r.c->fileNameTextField->toolTip(), "none.plist");
        EXPECT_FALSE(r.c->btnPlayback->isEnabled());
    }
}

// Archives written by Foundation itself.
TEST(RecorderFile, FoundationArchivesGiveTheirAlerts) {
    const fs::path folder = fs::path(PF_SHARED_DIR) / "fixtures/keyed-archives";
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no " << folder;
    const struct {
        const char* file;
        std::vector<std::string> alerts; // any one of them
    } cases[] = {
        {"mw-simpleDict.plist", {"Uncorrect content"}},
        {"mw-circularReference.plist", {"File is not exist", kDecodeError}},
        {"scf-NSKeyedUnarchiver-ComplexTest.plist", {kDecodeError}},
        {"dp-dict.bin", {"File is not exist"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        if (!fs::exists(folder / k.file))
            continue;
        Rec r;
        r.setPrevious();
        r.c->readActionList((folder / k.file).string());
        const auto shown = r.alerts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(std::find(k.alerts.begin(), k.alerts.end(), shown[0]), k.alerts.end())
            << shown[0];
        r.expectPrevious();
    }
}

} // namespace
