// The form: building the controls as designed, the start-up, the handlers and render().
#include "Unit1.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "accessibility.h"
#include "app_icon.h"
#include "background_job.h"
#include "block_progress_bar.h"
#include "board_keys.h"
#include "cp932_text.h"
#include "cue_sink.h"
#include "directory_list.h"
#include "dialogs.h"
#include "drawn_items.h"
#include "file_access.h"
#include "file_list.h"
#include "file_read.h"
#include "form_button.h"
#include "form_font.h"
#include "form_panel.h"
#include "hint_book.h"
#include "hints.h"
#include "letter_names.h"
#include "mascot.h"
#include "named_colors.h"
#include "platform_error.h"
#include "problem_browser.h"
#include "problem_file.h"
#include "record_file.h"
#include "record_store.h"
#include "speed_combo_box.h"
#include "spoken_text.h"

using pikoran::access::BoardKeys;
using pikoran::access::InstallAccessibility;
using pikoran::access::MarkAsContainer;
using pikoran::access::MarkAsDataHolder;
using pikoran::access::MarkAsLetterPanel;
using pikoran::access::MarkAsStatus;
using pikoran::access::NameSpeedBox;
using pikoran::access::SetPicked;
using pikoran::access::SetStatusText;
using pikoran::browser::ProblemBrowser;
using pikoran::controls::BlockProgressBar;
using pikoran::controls::ControlAt;
using pikoran::controls::DrawnBevel;
using pikoran::controls::DrawnLabel;
using pikoran::controls::DrawnShape;
using pikoran::controls::FollowDesktopPalette;
using pikoran::controls::FormButton;
using pikoran::controls::FormFont;
using pikoran::controls::FormPalette;
using pikoran::controls::FormPanel;
using pikoran::controls::Mascot;
using pikoran::controls::PikoranIcon;
using pikoran::controls::ResolveHint;
using pikoran::controls::SetShowHint;
using pikoran::controls::ShowHintAt;
using pikoran::controls::SpeedComboBox;
using pikoran::controls::ToQColor;
using pikoran::controls::kBlue;
using pikoran::controls::kLime;
using pikoran::controls::kRed;
using pikoran::controls::kWhite;
using pikoran::controls::kYellow;
using pikoran::platform::BackgroundJob;
using pikoran::platform::CannotConvertUtf16;
using pikoran::platform::CannotOpen;
using pikoran::platform::FromCp932;
using pikoran::platform::NotAnInteger;
using pikoran::platform::PlatformError;
using pikoran::platform::RecordStore;
using pikoran::platform::TooLarge;
using pikoran::platform::Utf32Refused;

Tvorta* vorta = nullptr;

using namespace pikoran::ui;

namespace {

// The window's black background, behind the controls.
class BlackArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

// Black beyond the controls too, when the window is larger than the layout.
// (The scroll area paints its viewport itself.)
class BlackScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(viewport()).fillRect(viewport()->rect(), Qt::black); }
};

// The client area: black, and the place where hints over its own controls
// (buttons, answer boxes) are answered.
class ClientArea final : public BlackArea {
public:
    using BlackArea::BlackArea;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            ShowHintAt(this, help->pos(), help->globalPos());
            return true;
        }
        return BlackArea::event(event);
    }
};

QLineEdit* MakeEdit(QWidget* parent, const QString& name, const QRect& geometry, const QString& text,
                    Qt::FocusPolicy focus) {
    auto* edit = new QLineEdit(parent);
    // Before it holds text: a screen reader must not read what it hides.
    MarkAsDataHolder(edit);
    edit->setText(text);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    edit->setFocusPolicy(focus);
    return edit;
}

// Memo1 and Memo3 hold no text of their own (the game keeps the lines), so a bare
// hidden widget marks their place: a text editor would only cost start-up time.
QWidget* MakeHiddenMemo(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* memo = new QWidget(parent);
    MarkAsDataHolder(memo);
    memo->setObjectName(name);
    memo->setGeometry(geometry);
    memo->hide();
    return memo;
}

// A yellow (or white) box of the top panel with its hint.
FormPanel* MakeBox(QWidget* parent, const QString& name, const QRect& geometry, const QColor& color,
                   const QString& hint) {
    auto* box = new FormPanel(parent, name, geometry);
    box->setColor(color);
    SetHint(box, hint);
    SetShowHint(box, true);
    return box;
}

// What a screen reader is to say for one of the window's own texts.
QString Spoken(const QString& text) { return QString::fromStdString(pikoran::game::SpokenText(text.toStdString())); }

// A read that could not get a thread of its own.
QString CannotStartReadMessage() {
    return QStringLiteral("問題ファイルを読み込めません (スレッドを開始できません)");
}

}  // namespace

// ---- effects ------------------------------------------------------------------------

// Carries out what the game asks for, in the order it asks. The news of one event
// go to the screen reader together, as one notification, so the next sentence
// doesn't cut into the one being read; they go before any box that opens, so the
// box is read after them.
class Tvorta::Effector final : public pikoran::game::Outside {
public:
    explicit Effector(Tvorta& form) : form_(form) {}

    void showMessage(pikoran::game::Notice notice) override {
        const std::string_view text = pikoran::game::NoticeText(notice);
        form_.beforeBox();
        form_.dialogs_.message(&form_, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    // The screen reader is given the spoken form; a deal's letters go first, before
    // the remark that came with them.
    void announce(const pikoran::game::News& news) override {
        const QString spoken = QString::fromStdString(pikoran::game::SpokenNews(news));
        if (std::holds_alternative<pikoran::game::Dealt>(news)) said_.prepend(spoken);
        else said_ << spoken;
    }
    // Says the news gathered so far.
    void speak() {
        if (said_.isEmpty()) return;
        Announce(&form_, std::exchange(said_, {}).join(QStringLiteral("。 ")));
    }
    void playCue(pikoran::game::Cue cue) override { form_.cues_.play(cue); }
    void startTimer(pikoran::game::TimerId id, int intervalMs) override {
        QTimer* timer = timerOf(id);
        timer->stop();
        timer->setInterval(intervalMs);
        // A timer with no interval never ticks.
        if (intervalMs > 0) timer->start();
    }
    void stopTimer(pikoran::game::TimerId id) override { timerOf(id)->stop(); }
    // Answered later by the store (see connectRecordStore).
    void saveRecord(const pikoran::game::SaveRecord& save) override { form_.store_.save(save); }

private:
    QTimer* timerOf(pikoran::game::TimerId id) const { return id == pikoran::game::TimerId::Timer1 ? form_.Timer1 : form_.Timer2; }
    Tvorta& form_;
    QStringList said_;
};

// ---- construction -------------------------------------------------------------------

Tvorta::Tvorta(const QString& programDir, Services services, QWidget* parent)
    : QWidget(parent),
      programDir_(programDir),
      game_(services.random),
      dialogs_(services.dialogs),
      cues_(services.cues),
      effector_(std::make_unique<Effector>(*this)),
      store_(services.records) {
    vorta = this;
    game_.SetCuesOn(services.cuesOn);
    connectRecordStore();
    try {
        buildWindow();
        buildTopPanel();
        buildBoardPanel();
        buildWindowControls();
        buildAccessibility();
        startUp();
    } catch (...) {
        // The half-built window goes with the exception: take its controls down
        // while the form is still whole, so none of them can call back into it.
        closing_ = true;
        delete scrollArea_;
        scrollArea_ = nullptr;
        vorta = nullptr;
        throw;
    }
}

Tvorta::~Tvorta() {
    closing_ = true;
    delete scrollArea_;
    if (vorta == this) vorta = nullptr;
}

void Tvorta::buildWindow() {
    setObjectName(QStringLiteral("vorta"));
    InstallAccessibility();
    MarkAsFrame(this);
    setWindowTitle(QStringLiteral("ピコランポロリンVer1.0"));
    setWindowIcon(PikoranIcon());
    setFont(FormFont(12));
    // The form's colours are its own; message boxes and hints are windows of their
    // own and keep the desktop's.
    setPalette(FormPalette());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scrollArea_ = new BlackScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setWidgetResizable(false);
    layout->addWidget(scrollArea_);

    client_ = new ClientArea;
    MarkAsContainer(client_);
    client_->setObjectName(QStringLiteral("client"));
    client_->setFixedSize(kClientWidth, kClientHeight);
    // The window shows no hints of its own, and none of its controls inherit one.
    SetShowHint(client_, false);
    scrollArea_->setWidget(client_);
    // At a fractional scale (150 %) Qt asks the window manager for resize steps of
    // two pixels, counted from the base size, which is the minimum size unless one is
    // given: an odd height such as 555 px is then rounded down, and the scroll bars
    // cut the form's edges. Steps counted from the form's own size always reach it.
    setBaseSize(kClientWidth, kClientHeight);
    resize(kClientWidth, kClientHeight);
}

void Tvorta::buildTopPanel() {
    Panel17 = new FormPanel(client_, QStringLiteral("Panel17"), QRect(16, 16, 505, 137));
    Panel17->setColor(kLime);

    Label6 = new DrawnLabel(Panel17, QStringLiteral("Label6"), QPoint(392, 114), QStringLiteral("タイマー"));
    Label4 = new DrawnLabel(Panel17, QStringLiteral("Label4"), QPoint(16, 0));
    Label4->setColor(kWhite);
    Label4->setVisible(false);
    Bevel2 = new DrawnBevel(Panel17, QStringLiteral("Bevel2"), QRect(376, 107, 121, 22));
    SetHint(Bevel2, QStringLiteral("時間をかえれるんだ"));
    SetShowHint(Bevel2, true);

    Panel15 = MakeBox(Panel17, QStringLiteral("Panel15"), QRect(240, 8, 129, 33), kYellow,
                      QStringLiteral("ここをクリックすると記録が 0 になるよ"));
    Label3 = new DrawnLabel(Panel15, QStringLiteral("Label3"), QPoint(8, 8), QStringLiteral("最高記録"));
    Label12 = new DrawnLabel(Panel15, QStringLiteral("Label12"), QPoint(64, 8), QStringLiteral("0"));
    Label12->setFont(FormFont(16));
    connect(Panel15, &FormPanel::clicked, this, &Tvorta::Panel15Click);

    Panel12 = MakeBox(Panel17, QStringLiteral("Panel12"), QRect(240, 48, 49, 25), kYellow,
                      QStringLiteral("10問おわると成績がでるからね"));
    Label9 = new DrawnLabel(Panel12, QStringLiteral("Label9"), QPoint(22, 4), QStringLiteral("0"));
    Label9->setFont(FormFont(16));
    Label8 = new DrawnLabel(Panel12, QStringLiteral("Label8"), QPoint(4, 4), QStringLiteral("問"));

    Panel13 = MakeBox(Panel17, QStringLiteral("Panel13"), QRect(296, 48, 73, 25), kYellow,
                      QStringLiteral("全問正解でボーナス点!"));
    Label11 = new DrawnLabel(Panel13, QStringLiteral("Label11"), QPoint(5, 5), QStringLiteral("正解数"));
    Label10 = new DrawnLabel(Panel13, QStringLiteral("Label10"), QPoint(46, 4), QStringLiteral("0"));
    Label10->setFont(FormFont(16));

    Panel16 = new FormPanel(Panel17, QStringLiteral("Panel16"), QRect(376, 8, 121, 97));
    Panel16->setBevelOuter(FormPanel::Bevel::None);
    Panel16->setColor(kLime);
    Panel16->setCaption(QStringLiteral("Panel16"));
    mascot_ = std::make_unique<Mascot>(Panel16);
    Shape7 = mascot_->Shape7;
    Shape1 = mascot_->Shape1;
    Shape2 = mascot_->Shape2;
    Shape3 = mascot_->Shape3;
    Shape6 = mascot_->Shape6;
    Shape5 = mascot_->Shape5;
    Shape4 = mascot_->Shape4;
    Shape8 = mascot_->Shape8;
    Label1 = mascot_->Label1;

    ProgressBar1 = new BlockProgressBar(Panel17, QStringLiteral("ProgressBar1"), QRect(8, 112, 361, 17));
    ProgressBar1->setRange(0, pikoran::game::kCountdownSteps);
    ProgressBar1->setValue(pikoran::game::kCountdownSteps);

    QStringList speeds;
    for (int ms = 100; ms <= 1000; ms += 100) speeds << QString::number(ms);
    ComboBox1 = new SpeedComboBox(Panel17, QStringLiteral("ComboBox1"), QRect(440, 109, 57, 20), speeds);
    SetShowHint(ComboBox1, false);
    // The closed box keeps the form's colours like every other control; only its
    // opened list, the desktop's own control, follows the desktop's colours.
    FollowDesktopPalette(ComboBox1->view());
    connect(ComboBox1, &SpeedComboBox::itemIndexChanged, this, [this](int index) {
        if (!closing_) game_.SetSpeedChoice(index);
    });

    Panel18 = new FormPanel(Panel17, QStringLiteral("Panel18"), QRect(8, 8, 225, 97));
    browser = new ProblemBrowser(Panel18);
    browser->setGeometry(1, 1, 223, 95);
    fileLoad_ = new BackgroundJob(this);
    // No thread for the read (a limit on processes): the window says so and goes on.
    connect(fileLoad_, &BackgroundJob::cannotStart, this, [this] {
        stopWaitingForDeal();
        if (!closing_) showError(CannotStartReadMessage());
    });
    connect(browser, &ProblemBrowser::fileClicked, this, &Tvorta::FileListBox1Click);
    // Queued: a folder refused while the window is still being built is reported
    // once the window runs.
    connect(browser, &ProblemBrowser::errorOccurred, this, [this](const QString& message) {
        if (!closing_) showError(message);
    }, Qt::QueuedConnection);

    Panel20 = MakeBox(Panel17, QStringLiteral("Panel20"), QRect(240, 80, 129, 25), kWhite,
                      QStringLiteral(" ? が多いほど難問だぞ"));
    Label5 = new DrawnLabel(Panel20, QStringLiteral("Label5"), QPoint(13, 8), QStringLiteral("レベル"));
    Label14 = new DrawnLabel(Panel20, QStringLiteral("Label14"), QPoint(72, 8), QStringLiteral("?????"));
    Label14->setFont(FormFont(16));
}

void Tvorta::buildBoardPanel() {
    Panel1 = new FormPanel(client_, QStringLiteral("Panel1"), QRect(16, 168, 505, 177));
    Panel1->setColor(kWhite);

    Label13 = new DrawnLabel(Panel1, QStringLiteral("Label13"), QPoint(288, 104), QStringLiteral("(C) ピコランポロリン制作室"));
    Label13->setColor(kWhite);
    Shape9 = new DrawnShape(Panel1, QStringLiteral("Shape9"), QRect(32, 104, 169, 65), DrawnShape::Kind::Rectangle, kRed);
    Shape9->setVisible(false);
    Bevel1 = new DrawnBevel(Panel1, QStringLiteral("Bevel1"), QRect(8, 8, 489, 161));

    Panel19 = new FormPanel(Panel1, QStringLiteral("Panel19"), QRect(8, 32, 489, 65));
    Button3 = new FormButton(Panel1, QStringLiteral("Button3"), QRect(256, 136, 65, 33), QStringLiteral("まいった"));
    connect(Button3, &QPushButton::clicked, this, &Tvorta::Button3Click);

    FormPanel** named[] = {&Panel2, &Panel3, &Panel4, &Panel5, &Panel6, &Panel7, &Panel8, &Panel9, &Panel10, &Panel11};
    const QFont letterFont = FormFont(21, true);
    for (int i = 0; i < 10; ++i) {
        auto* panel = new FormPanel(Panel1, QStringLiteral("Panel%1").arg(i + 2), QRect(16 + 48 * i, 40, 41, 49));
        panel->setSunkenBorder(true);
        panel->setBevelOuter(FormPanel::Bevel::Lowered);
        panel->setBevelWidth(3);
        panel->setColor(kBlue);
        panel->setFont(letterFont);
        panel->setFontColor(kWhite);
        panel->setCursor(Qt::PointingHandCursor);
        connect(panel, &FormPanel::clicked, this, [this, panel] { pclick(panel); });
        *named[i] = panel;
    }
}

void Tvorta::buildWindowControls() {
    Edit1 = MakeEdit(client_, QStringLiteral("Edit1"), QRect(8, 296, 57, 20), QStringLiteral("*.txt"), Qt::ClickFocus);
    Edit1->hide();
    Edit2 = MakeEdit(client_, QStringLiteral("Edit2"), QRect(32, 176, 137, 20), QString(), Qt::ClickFocus);
    Edit2->setReadOnly(true);
    QPalette white = Edit2->palette();
    white.setColor(QPalette::Base, kWhite);
    Edit2->setPalette(white);

    Button1 = new FormButton(client_, QStringLiteral("Button1"), QRect(352, 304, 65, 33), QStringLiteral("できたよ!!"));
    connect(Button1, &QPushButton::clicked, this, &Tvorta::Button1Click);
    Button2 = new FormButton(client_, QStringLiteral("Button2"), QRect(432, 304, 65, 33), QStringLiteral("はじめる"));
    connect(Button2, &QPushButton::clicked, this, &Tvorta::Button2Click);

    FilterComboBox1 = new QComboBox(client_);
    MarkAsDataHolder(FilterComboBox1);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    FilterComboBox1->setGeometry(8, 272, 57, 20);
    FilterComboBox1->addItem(QStringLiteral("問題ファイル(*.txt)"), QStringLiteral("*.txt"));
    FilterComboBox1->setFocusPolicy(Qt::ClickFocus);
    FilterComboBox1->hide();

    Memo1 = MakeHiddenMemo(client_, QStringLiteral("Memo1"), QRect(200, 336, 89, 33));
    Edit3 = MakeEdit(client_, QStringLiteral("Edit3"), QRect(176, 176, 97, 20), QStringLiteral("Edit3"), Qt::ClickFocus);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(5);
    connect(Timer1, &QTimer::timeout, this, &Tvorta::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setTimerType(Qt::PreciseTimer);
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &Tvorta::Timer2Timer);

    Panel14 = new FormPanel(client_, QStringLiteral("Panel14"), QRect(56, 280, 153, 49));
    Panel14->setColor(kYellow);
    Panel14->hide();
    Label7 = new DrawnLabel(Panel14, QStringLiteral("Label7"), QPoint(19, 22), QStringLiteral("0"));
    Label7->setColor(kYellow);
    Label7->setFont(FormFont(21));
    Label2 = new DrawnLabel(Panel14, QStringLiteral("Label2"), QPoint(11, 8), QStringLiteral("*ただいまの記録*"));

    Memo3 = MakeHiddenMemo(client_, QStringLiteral("Memo3"), QRect(368, 336, 73, 33));
    Edit4 = MakeEdit(client_, QStringLiteral("Edit4"), QRect(280, 176, 97, 20), QStringLiteral("Edit4"), Qt::StrongFocus);

    // Tab goes "はじめる", "まいった", "できたよ!!" and round again; nothing else
    // on the form is a tab stop (Edit4 is, but it is never shown).
    QWidget::setTabOrder(Button2, Button3);
    QWidget::setTabOrder(Button3, Button1);
    QWidget::setTabOrder(Button1, Edit4);
    Button2->setFocus();
}

// Keys for playing without a mouse, and what a screen reader finds: names for the
// controls that have no text of their own, nothing from those that only hold data.
void Tvorta::buildAccessibility() {
    boardKeys_ = new BoardKeys(*this);  // the form owns it
    // The keys are listed by F1 and --help; the board carries no hint, which would
    // pop up over its letters.
    Panel1->setAccessibleName(QStringLiteral("ボード"));
    Panel1->setAccessibleDescription(BoardKeys::KeysHelp());
    // Where the focus stays while playing, a screen reader hears where the keys are.
    for (FormButton* button : {Button2, Button3, Button1})
        button->setAccessibleDescription(Spoken(QStringLiteral("F1: キーの一覧")));

    for (int slot = 0; slot < 10; ++slot) MarkAsLetterPanel(letterPanel(slot));
    Edit2->setAccessibleName(QStringLiteral("こたえ"));
    MarkAsStatus(Panel16);
    MarkAsStatus(Panel14);
    NameSpeedBox(ComboBox1, Spoken(QStringLiteral("タイマー (ミリ秒)")));
    ProgressBar1->setAccessibleName(Spoken(QStringLiteral("のこり時間")));
    browser->directoryList()->setAccessibleName(QStringLiteral("フォルダ"));
    browser->fileList()->setAccessibleName(Spoken(QStringLiteral("問題ファイル")));
}

void Tvorta::startUp() {
    // The browser opens where the program lies: given the program's own path it
    // shows that file's folder. Its files are listed while the window shows.
    const QString exe = QDir(programDir_).filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    browser->openDirectory(QFileInfo(exe).isFile() ? exe : programDir_);
    ComboBox1->setItemIndex(pikoran::game::kStartSpeedChoice);

    const std::string record = store_.read();
    if (const auto problem = game_.StartUp(record)) throw NotAnInteger(FromCp932(problem->line0));
    render();
}

void Tvorta::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (centred_ || !isWindow()) return;
    centred_ = true;
    if (const QScreen* shown = screen()) {
        const QRect desk = shown->availableGeometry();
        const QRect frame = frameGeometry();
        move(desk.center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
}

// ---- queries --------------------------------------------------------------------------

FormPanel* Tvorta::letterPanel(int slot) const {
    Q_ASSERT(slot >= 0 && slot < 10);
    FormPanel* const panels[] = {Panel2, Panel3, Panel4, Panel5, Panel6, Panel7, Panel8, Panel9, Panel10, Panel11};
    return panels[slot];
}

QString Tvorta::hintAt(const QPoint& pos) const { return ResolveHint(ControlAt(client_, pos)); }

QWidget* Tvorta::folderList() const { return browser->directoryList(); }
QWidget* Tvorta::fileList() const { return browser->fileList(); }
QWidget* Tvorta::speedBox() const { return ComboBox1; }

bool Tvorta::loadingProblemFile() const { return fileLoad_->pending(); }

// What became of each save, in the order they were asked for. A record that can't
// be saved is reported and kept for the next try; the game goes on with the rest.
void Tvorta::connectRecordStore() {
    connect(&store_, &RecordStore::saved, this, [this] { game_.RecordSaved(); });
    connect(&store_, &RecordStore::higherOnDisk, this, [this](const QByteArray& bytes) {
        // Another copy of the game saved a higher record meanwhile: it stays, and
        // this window shows it, unless the player has asked for more since.
        if (closing_ || !store_.idle()) return;
        game_.RecordHigherOnDisk(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        render();
    });
    connect(&store_, &RecordStore::failed, this, [this](const QString& message) {
        game_.RecordSaveFailed();
        if (!closing_) showError(message);
    });
}

bool Tvorta::savingRecord() const { return !store_.idle(); }

void Tvorta::closeEvent(QCloseEvent* event) {
    if (!closeSaveTried_ && !closing_) {
        closeSaveTried_ = true;
        handle([this] { return game_.WindowClosing(); });
    }
    // The window goes and the event loop ends with it; the saves asked for are
    // finished by the store as it goes, after the loop, at most the lock's patience
    // from now (nothing waits here).
    store_.finish();
    // Reads still pending are of no more use; one that hangs ends on its own.
    fileLoad_->cancel();
    stopWaitingForDeal();
    browser->cancelFolderRead();
    QWidget::closeEvent(event);
}

// ---- handlers -------------------------------------------------------------------------

namespace {

// A problem file as read and cut on the loading thread.
struct LoadedFile {
    pikoran::game::ReadFailure failure = pikoran::game::ReadFailure::None;
    std::optional<pikoran::game::ProblemLines> lines;  // nothing: UTF-16 that can't be converted, or UTF-32
    bool utf32 = false;
    pikoran::game::HintBook hints;
};

// NAME.hints beside NAME.txt: one that is missing, unreadable or too large gives
// no hints, and says nothing about it.
pikoran::game::HintBook LoadHintsBeside(const std::string& problemPath) {
    const std::string path = pikoran::game::HintsFileName(problemPath);
    if (path.empty()) return {};
    const pikoran::game::FileRead read = pikoran::game::ReadRegularFile(path, pikoran::game::kMaxProblemFileBytes);
    return read.ok() ? pikoran::game::HintBook::Parse(read.bytes) : pikoran::game::HintBook{};
}

LoadedFile LoadProblemFileAt(const QByteArray& path) {
    const std::string native = path.toStdString();
    pikoran::game::FileRead read = pikoran::game::ReadRegularFile(native, pikoran::game::kMaxProblemFileBytes);
    if (!read.ok()) return {read.failure, std::nullopt, false, {}};
    const bool utf32 = pikoran::game::HasUtf32Bom(read.bytes);
    return {pikoran::game::ReadFailure::None, pikoran::game::LoadProblemFile(std::move(read.bytes)), utf32, LoadHintsBeside(native)};
}

}  // namespace

// The file is read and cut into lines on a thread of its own, so a file on a mount
// that stopped answering leaves the window running; a later choice supersedes it.
void Tvorta::FileListBox1Click() {
    if (closing_) return;
    const QString path = browser->fileName();
    pendingFile_ = path;
    fileLoad_->start<LoadedFile>([native = browser->nativeFileName()] { return LoadProblemFileAt(native); },
                                 [this, path](LoadedFile loaded) {
                                     if (closing_) return;
                                     bool loadedOk = false;
                                     handle([&] {
                                         // A file that can't be read leaves the lines loaded before.
                                         if (loaded.failure == pikoran::game::ReadFailure::TooLarge)
                                             throw TooLarge(path, pikoran::game::kMaxProblemFileBytes);
                                         if (loaded.failure != pikoran::game::ReadFailure::None) throw CannotOpen(path);
                                         if (!loaded.lines) throw loaded.utf32 ? Utf32Refused(path) : CannotConvertUtf16(path);
                                         game_.LoadProblemLines(std::move(*loaded.lines));
                                         game_.LoadHints(std::move(loaded.hints));
                                         loadedOk = true;
                                         return pikoran::game::Effects{};
                                     });
                                     // A deal pressed while the file was read goes ahead now, from
                                     // it; when it could not be read, its error was the answer.
                                     if (stopWaitingForDeal() && loadedOk) Button2Click();
                                 });
}

// A deal waits for the file the player chose: the busy cursor shows meanwhile, and
// the window goes on answering.
void Tvorta::Button2Click() {
    const QString chosen = browser->fileName();
    if (fileLoad_->pending() && !chosen.isEmpty() && chosen == pendingFile_) {
        if (!dealWaiting_) {
            dealWaiting_ = true;
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        }
        return;
    }
    handle([this, &chosen] {
        game_.SetSelectedFile(chosen.toStdString());
        return game_.Button2Click();
    });
}

bool Tvorta::stopWaitingForDeal() {
    if (!dealWaiting_) return false;
    dealWaiting_ = false;
    QGuiApplication::restoreOverrideCursor();
    return true;
}

void Tvorta::Timer1Timer() {
    handle([this] { return game_.Timer1Timer(); });
}

void Tvorta::Timer2Timer() {
    handle([this] { return game_.Timer2Timer(); });
}

void Tvorta::Button1Click() {
    handle([this] { return game_.Button1Click(); });
}

void Tvorta::Button3Click() {
    handle([this] { return game_.Button3Click(); });
}

void Tvorta::Panel15Click() {
    handle([this] { return game_.Panel15Click(); });
}

void Tvorta::pclick(QObject* Sender) {
    handle([this, Sender] { return game_.pclick(pikoran::game::PanelNumberFromName(Sender->objectName().toStdString())); });
}

void Tvorta::AskHint() {
    handle([this] { return game_.AskHint(); });
}

void Tvorta::SwitchCues() {
    handle([this] { return game_.SwitchCues(); });
    // Started with the cues off, the player has not reached the sound server yet:
    // it does so now, so the next cue is not the one that waits for it.
    if (game_.cuesOn()) cues_.wake();
}

// The game first, then its effects in order, then the window shows the new state.
// Nothing thrown gets past here into Qt's event loop.
void Tvorta::handle(const std::function<pikoran::game::Effects()>& step) {
    if (closing_) return;
    pikoran::game::Effects effects;
    try {
        effects = step();
    } catch (...) {
        reportCurrentException();
    }
    try {
        pikoran::game::Dispatch(effects, *effector_);
        effector_->speak();
        render();
    } catch (...) {
        reportCurrentException();
    }
}

// A modal box is about to open over the window: what happened so far is said, and
// shown behind the box.
void Tvorta::beforeBox() {
    effector_->speak();
    render();
}

void Tvorta::reportCurrentException() {
    try {
        throw;
    } catch (const PlatformError& error) {
        showError(error.message());
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QString());
    }
}

void Tvorta::showError(const QString& message) {
    beforeBox();
    dialogs_.error(this, message);
}

// ---- render -----------------------------------------------------------------------------

// Copies the game's view onto the controls. Only what changed since the last
// render is touched, so a click repaints no more than it must.
void Tvorta::render() {
    const pikoran::game::View& view = game_.view();
    const pikoran::game::View* old = shown_ ? &*shown_ : nullptr;
    const auto changed = [old, &view](auto member) { return old == nullptr || old->*member != view.*member; };

    for (std::size_t i = 0; i < view.panels.size(); ++i) {
        const pikoran::game::PanelView& now = view.panels[i];
        const pikoran::game::PanelView* before = old ? &old->panels[i] : nullptr;
        FormPanel* panel = letterPanel(static_cast<int>(i));
        if (!before || before->caption != now.caption) {
            const QString letter = FromCp932(now.caption);
            panel->setCaption(letter);
            panel->setAccessibleName(QString::fromStdString(pikoran::game::SpokenLetter(now.caption)));
        }
        if (!before || before->color != now.color) panel->setColor(ToQColor(now.color));
        if (!before || before->fontColor != now.fontColor) panel->setFontColor(ToQColor(now.fontColor));
        if (!before || before->top != now.top) panel->move(panel->x(), now.top);
        if (!before || before->visible != now.visible) panel->setVisible(now.visible);
    }
    // For a screen reader: each panel's place on the board ("3 / 8"), and which one is picked.
    const auto onBoard = [](const pikoran::game::View& v) {
        return std::count_if(v.panels.begin(), v.panels.end(), [](const pikoran::game::PanelView& p) { return p.visible; });
    };
    const bool boardChanged = old == nullptr || onBoard(*old) != onBoard(view);
    const pikoran::game::Fields& fields = game_.fields();
    for (int slot = 0; slot < 10; ++slot) {
        FormPanel* panel = letterPanel(slot);
        if (boardChanged) {
            const bool shown = view.panels[static_cast<std::size_t>(slot)].visible;
            panel->setAccessibleDescription(shown ? QStringLiteral("%1 / %2").arg(slot + 1).arg(onBoard(view)) : QString());
        }
        SetPicked(panel, fields.clickCount == 1 && fields.fromPanel == slot + 2);
    }

    const auto showEdit = [](QLineEdit* edit, const pikoran::game::EditView& now, const pikoran::game::EditView* before) {
        if (!before || before->text != now.text) edit->setText(FromCp932(now.text.str()));
        if (!before || before->visible != now.visible) edit->setVisible(now.visible);
    };
    showEdit(Edit2, view.Edit2, old ? &old->Edit2 : nullptr);
    showEdit(Edit3, view.Edit3, old ? &old->Edit3 : nullptr);
    showEdit(Edit4, view.Edit4, old ? &old->Edit4 : nullptr);

    if (changed(&pikoran::game::View::Label7)) Label7->setCaption(FromCp932(view.Label7));
    if (changed(&pikoran::game::View::Label9)) Label9->setCaption(FromCp932(view.Label9));
    if (changed(&pikoran::game::View::Label10)) Label10->setCaption(FromCp932(view.Label10));
    if (changed(&pikoran::game::View::Label12)) Label12->setCaption(FromCp932(view.Label12));
    if (changed(&pikoran::game::View::Label14)) Label14->setCaption(FromCp932(view.Label14));
    if (changed(&pikoran::game::View::Label13Visible)) Label13->setVisible(view.Label13Visible);
    if (changed(&pikoran::game::View::Panel14Visible)) Panel14->setVisible(view.Panel14Visible);
    if (changed(&pikoran::game::View::Shape9Visible)) Shape9->setVisible(view.Shape9Visible);
    if (changed(&pikoran::game::View::ProgressBar1)) ProgressBar1->setValue(view.ProgressBar1);
    if (changed(&pikoran::game::View::mascot)) {
        mascot_->show(view.mascot);
        SetStatusText(Panel16, QString::fromStdString(view.mascot.Label1));
    }

    // What a screen reader says for the score boxes.
    const auto speak = [](FormPanel* box, const DrawnLabel* name, const DrawnLabel* value) {
        // The final score's stars are only drawn.
        box->setAccessibleName(Spoken(QString(name->caption()).remove(u'*')) + u' ' + Spoken(value->caption()));
    };
    if (changed(&pikoran::game::View::Label12)) speak(Panel15, Label3, Label12);
    if (changed(&pikoran::game::View::Label9)) speak(Panel12, Label8, Label9);
    if (changed(&pikoran::game::View::Label10)) speak(Panel13, Label11, Label10);
    if (changed(&pikoran::game::View::Label14)) speak(Panel20, Label5, Label14);
    if (changed(&pikoran::game::View::Label7)) speak(Panel14, Label2, Label7);

    shown_ = view;
    describeBoard();
    if (boardKeys_ != nullptr) boardKeys_->refresh();
}

namespace {

// The letters on the board in place order, by name.
QString BoardRow(const pikoran::game::View& view) {
    std::string letters;
    for (const pikoran::game::PanelView& panel : view.panels)
        if (panel.visible) letters += pikoran::game::SpokenLetters(panel.caption);
    return QString::fromStdString(letters);
}

}  // namespace

// Where the focus stays while playing, the buttons say the board as it is now (a
// screen reader reads it on Tab, or when asked where it is) and where the keys are.
void Tvorta::describeBoard() {
    QString where = Spoken(QStringLiteral("F1: キーの一覧"));
    if (game_.fields().inPlay == 1) where = QStringLiteral("ボード: %1 %2").arg(BoardRow(game_.view()), where);
    if (Button2->accessibleDescription() != where)
        for (FormButton* button : {Button2, Button3, Button1}) button->setAccessibleDescription(where);
}
