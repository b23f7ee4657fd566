// The form Tvorta: the game's one window, its 62 controls, and the handlers that
// carry the player's clicks and the timers' ticks to the game and back.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QWidget>

#include "game.h"
#include "keyed_form.h"
#include "random_source.h"
#include "view.h"

class QComboBox;
class QLineEdit;
class QScrollArea;
class QTimer;

namespace pikoran::platform {
class BackgroundJob;
class RecordStore;
}  // namespace pikoran::platform
namespace pikoran::controls {
class BlockProgressBar;
class DrawnBevel;
class DrawnLabel;
class DrawnShape;
class FormButton;
class FormPanel;
class Mascot;
class SpeedComboBox;
}  // namespace pikoran::controls
namespace pikoran::access {
class BoardKeys;
}  // namespace pikoran::access
namespace pikoran::ui {
class CueSink;
class Dialogs;
}  // namespace pikoran::ui
namespace pikoran::browser {
class ProblemBrowser;
}  // namespace pikoran::browser

class Tvorta : public QWidget, public pikoran::access::KeyedForm {
    Q_OBJECT
public:
    // The client area the controls were laid out for.
    static constexpr int kClientWidth = 536;
    static constexpr int kClientHeight = 370;

    // What the form is handed rather than building it itself: the one source of
    // chance (seeded from the clock once, by the program), the message and error
    // boxes, where the cues go, and the record store that owns hi.dat for the run.
    // All but the random source outlive the form.
    struct Services {
        pikoran::game::RandomSource random;
        pikoran::ui::Dialogs& dialogs;
        pikoran::ui::CueSink& cues;
        pikoran::platform::RecordStore& records;
        // false: the run starts with the cues off (F6 turns them on).
        bool cuesOn = true;
    };

    // Builds the window and runs the start-up: the browser opens on the program's
    // folder, the speed choice is "500", the record file is read through the
    // store. Throws PlatformError when the record file can't be read or its first
    // line is no integer; `vorta` is null again then.
    Tvorta(const QString& programDir, Services services, QWidget* parent = nullptr);
    ~Tvorta() override;
    Tvorta(const Tvorta&) = delete;
    Tvorta& operator=(const Tvorta&) = delete;

    [[nodiscard]] const pikoran::game::Game& game() const override { return game_; }
    [[nodiscard]] QString programDir() const { return programDir_; }
    // The hint that shows with the pointer at `pos` of the client area, "" for none.
    [[nodiscard]] QString hintAt(const QPoint& pos) const;
    // A problem file the player chose is still being read (on a thread of its own):
    // a deal pressed meanwhile waits for it.
    [[nodiscard]] bool loadingProblemFile() const;
    // A save of the record was asked for and has not answered yet.
    [[nodiscard]] bool savingRecord() const;
    // A deal is waiting for the chosen file to be read (the busy cursor shows).
    [[nodiscard]] bool dealWaiting() const { return dealWaiting_; }

public slots:
    // The handlers, named after the control and the event that run them.
    void FileListBox1Click();
    void Button2Click();
    void Timer1Timer();
    void Timer2Timer();
    void Button1Click();
    void Button3Click();
    void Panel15Click() override;
    void pclick(QObject* Sender) override;
    // F5 and F6: the question's hint, the cues off or on.
    void AskHint() override;
    void SwitchCues() override;

protected:
    void showEvent(QShowEvent* event) override;
    // A record that failed to save is tried once more; nothing else is saved.
    void closeEvent(QCloseEvent* event) override;

private:
    class Effector;

    // What the keys reach the window by.
    [[nodiscard]] QWidget& formWindow() override { return *this; }
    [[nodiscard]] pikoran::controls::FormPanel* boardPanel() const override { return Panel1; }
    // The letter panel of board slot 0..9 (Panel2 ... Panel11).
    [[nodiscard]] pikoran::controls::FormPanel* letterPanel(int slot) const override;
    [[nodiscard]] std::array<pikoran::controls::FormButton*, 3> playButtons() const override { return {Button1, Button2, Button3}; }
    [[nodiscard]] pikoran::controls::FormButton* dealButton() const override { return Button2; }
    [[nodiscard]] QWidget* folderList() const override;
    [[nodiscard]] QWidget* fileList() const override;
    [[nodiscard]] QWidget* speedBox() const override;

    void buildWindow();
    void buildTopPanel();
    void buildBoardPanel();
    void buildWindowControls();
    void buildAccessibility();
    void startUp();
    void connectRecordStore();
    void render();
    void handle(const std::function<pikoran::game::Effects()>& step);
    // Says what happened so far and shows it, before a modal box opens.
    void beforeBox();
    // The buttons' description for a screen reader: the board as it lies.
    void describeBoard();
    void reportCurrentException();
    void showError(const QString& message);
    // Ends the wait of a deal for its file; true when one was waiting.
    bool stopWaitingForDeal();

    // The controls, under their designer names, which tests find them by
    // (FormProbe). DirectoryListBox1, FileListBox1 and Splitter1 live inside `browser`.
    pikoran::controls::FormPanel* Panel1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    pikoran::controls::FormButton* Button1 = nullptr;
    pikoran::controls::FormButton* Button2 = nullptr;
    QComboBox* FilterComboBox1 = nullptr;
    QWidget* Memo1 = nullptr;         // never shown: the problem lines live in the game
    QLineEdit* Edit3 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    pikoran::controls::FormPanel* Panel14 = nullptr;
    pikoran::controls::DrawnLabel* Label7 = nullptr;
    pikoran::controls::DrawnLabel* Label2 = nullptr;
    pikoran::controls::DrawnLabel* Label13 = nullptr;
    QWidget* Memo3 = nullptr;         // never shown: the record lines live in the game
    pikoran::controls::FormButton* Button3 = nullptr;
    pikoran::controls::FormPanel* Panel17 = nullptr;
    pikoran::controls::FormPanel* Panel15 = nullptr;
    pikoran::controls::DrawnLabel* Label3 = nullptr;
    pikoran::controls::DrawnLabel* Label12 = nullptr;
    pikoran::controls::FormPanel* Panel12 = nullptr;
    pikoran::controls::DrawnLabel* Label9 = nullptr;
    pikoran::controls::DrawnLabel* Label8 = nullptr;
    pikoran::controls::FormPanel* Panel13 = nullptr;
    pikoran::controls::DrawnLabel* Label11 = nullptr;
    pikoran::controls::DrawnLabel* Label10 = nullptr;
    pikoran::controls::FormPanel* Panel16 = nullptr;
    pikoran::controls::DrawnShape* Shape7 = nullptr;
    pikoran::controls::DrawnShape* Shape1 = nullptr;
    pikoran::controls::DrawnShape* Shape2 = nullptr;
    pikoran::controls::DrawnShape* Shape3 = nullptr;
    pikoran::controls::DrawnShape* Shape6 = nullptr;
    pikoran::controls::DrawnShape* Shape5 = nullptr;
    pikoran::controls::DrawnShape* Shape4 = nullptr;
    pikoran::controls::DrawnShape* Shape8 = nullptr;
    pikoran::controls::DrawnLabel* Label1 = nullptr;
    pikoran::controls::BlockProgressBar* ProgressBar1 = nullptr;
    pikoran::controls::SpeedComboBox* ComboBox1 = nullptr;
    pikoran::controls::DrawnLabel* Label6 = nullptr;
    pikoran::controls::DrawnLabel* Label4 = nullptr;
    pikoran::controls::FormPanel* Panel18 = nullptr;
    pikoran::browser::ProblemBrowser* browser = nullptr;
    pikoran::controls::FormPanel* Panel19 = nullptr;
    pikoran::controls::FormPanel* Panel2 = nullptr;
    pikoran::controls::FormPanel* Panel3 = nullptr;
    pikoran::controls::FormPanel* Panel4 = nullptr;
    pikoran::controls::FormPanel* Panel5 = nullptr;
    pikoran::controls::FormPanel* Panel6 = nullptr;
    pikoran::controls::FormPanel* Panel7 = nullptr;
    pikoran::controls::FormPanel* Panel8 = nullptr;
    pikoran::controls::FormPanel* Panel9 = nullptr;
    pikoran::controls::FormPanel* Panel10 = nullptr;
    pikoran::controls::FormPanel* Panel11 = nullptr;
    pikoran::controls::DrawnBevel* Bevel2 = nullptr;
    pikoran::controls::DrawnShape* Shape9 = nullptr;
    pikoran::controls::DrawnBevel* Bevel1 = nullptr;
    QLineEdit* Edit4 = nullptr;
    pikoran::controls::FormPanel* Panel20 = nullptr;
    pikoran::controls::DrawnLabel* Label5 = nullptr;
    pikoran::controls::DrawnLabel* Label14 = nullptr;

    QString programDir_;
    pikoran::game::Game game_;
    pikoran::ui::Dialogs& dialogs_;
    pikoran::ui::CueSink& cues_;
    std::unique_ptr<Effector> effector_;
    pikoran::platform::RecordStore& store_;
    std::unique_ptr<pikoran::controls::Mascot> mascot_;
    std::optional<pikoran::game::View> shown_;  // what render() last put on the controls
    QScrollArea* scrollArea_ = nullptr;
    QWidget* client_ = nullptr;
    pikoran::platform::BackgroundJob* fileLoad_ = nullptr;
    QString pendingFile_;  // the file being read
    bool dealWaiting_ = false;
    pikoran::access::BoardKeys* boardKeys_ = nullptr;  // owned by the form as its child
    bool centred_ = false;
    bool closing_ = false;
    bool closeSaveTried_ = false;
};

// The one form of the program; null before it is built and after it is gone.
extern Tvorta* vorta;
