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
class QEventLoopLocker;
class QLineEdit;
class QScrollArea;
class QTimer;

namespace pikoran::ui {
class BackgroundJob;
class BlockProgressBar;
class BoardKeys;
class CueSink;
class Dialogs;
class DrawnBevel;
class DrawnLabel;
class DrawnShape;
class FormButton;
class FormPanel;
class Mascot;
class ProblemBrowser;
class RecordStore;
class SpeedComboBox;
}  // namespace pikoran::ui

class Tvorta : public QWidget, public pikoran::ui::KeyedForm {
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
        pikoran::RandomSource random;
        pikoran::ui::Dialogs& dialogs;
        pikoran::ui::CueSink& cues;
        pikoran::ui::RecordStore& records;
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

    [[nodiscard]] const pikoran::Game& game() const override { return game_; }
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
    [[nodiscard]] pikoran::ui::FormPanel* boardPanel() const override { return Panel1; }
    // The letter panel of board slot 0..9 (Panel2 ... Panel11).
    [[nodiscard]] pikoran::ui::FormPanel* letterPanel(int slot) const override;
    [[nodiscard]] std::array<pikoran::ui::FormButton*, 3> playButtons() const override { return {Button1, Button2, Button3}; }
    [[nodiscard]] pikoran::ui::FormButton* dealButton() const override { return Button2; }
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
    void handle(const std::function<pikoran::Effects()>& step);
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
    pikoran::ui::FormPanel* Panel1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    pikoran::ui::FormButton* Button1 = nullptr;
    pikoran::ui::FormButton* Button2 = nullptr;
    QComboBox* FilterComboBox1 = nullptr;
    QWidget* Memo1 = nullptr;         // never shown: the problem lines live in the game
    QLineEdit* Edit3 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    pikoran::ui::FormPanel* Panel14 = nullptr;
    pikoran::ui::DrawnLabel* Label7 = nullptr;
    pikoran::ui::DrawnLabel* Label2 = nullptr;
    pikoran::ui::DrawnLabel* Label13 = nullptr;
    QWidget* Memo3 = nullptr;         // never shown: the record lines live in the game
    pikoran::ui::FormButton* Button3 = nullptr;
    pikoran::ui::FormPanel* Panel17 = nullptr;
    pikoran::ui::FormPanel* Panel15 = nullptr;
    pikoran::ui::DrawnLabel* Label3 = nullptr;
    pikoran::ui::DrawnLabel* Label12 = nullptr;
    pikoran::ui::FormPanel* Panel12 = nullptr;
    pikoran::ui::DrawnLabel* Label9 = nullptr;
    pikoran::ui::DrawnLabel* Label8 = nullptr;
    pikoran::ui::FormPanel* Panel13 = nullptr;
    pikoran::ui::DrawnLabel* Label11 = nullptr;
    pikoran::ui::DrawnLabel* Label10 = nullptr;
    pikoran::ui::FormPanel* Panel16 = nullptr;
    pikoran::ui::DrawnShape* Shape7 = nullptr;
    pikoran::ui::DrawnShape* Shape1 = nullptr;
    pikoran::ui::DrawnShape* Shape2 = nullptr;
    pikoran::ui::DrawnShape* Shape3 = nullptr;
    pikoran::ui::DrawnShape* Shape6 = nullptr;
    pikoran::ui::DrawnShape* Shape5 = nullptr;
    pikoran::ui::DrawnShape* Shape4 = nullptr;
    pikoran::ui::DrawnShape* Shape8 = nullptr;
    pikoran::ui::DrawnLabel* Label1 = nullptr;
    pikoran::ui::BlockProgressBar* ProgressBar1 = nullptr;
    pikoran::ui::SpeedComboBox* ComboBox1 = nullptr;
    pikoran::ui::DrawnLabel* Label6 = nullptr;
    pikoran::ui::DrawnLabel* Label4 = nullptr;
    pikoran::ui::FormPanel* Panel18 = nullptr;
    pikoran::ui::ProblemBrowser* browser = nullptr;
    pikoran::ui::FormPanel* Panel19 = nullptr;
    pikoran::ui::FormPanel* Panel2 = nullptr;
    pikoran::ui::FormPanel* Panel3 = nullptr;
    pikoran::ui::FormPanel* Panel4 = nullptr;
    pikoran::ui::FormPanel* Panel5 = nullptr;
    pikoran::ui::FormPanel* Panel6 = nullptr;
    pikoran::ui::FormPanel* Panel7 = nullptr;
    pikoran::ui::FormPanel* Panel8 = nullptr;
    pikoran::ui::FormPanel* Panel9 = nullptr;
    pikoran::ui::FormPanel* Panel10 = nullptr;
    pikoran::ui::FormPanel* Panel11 = nullptr;
    pikoran::ui::DrawnBevel* Bevel2 = nullptr;
    pikoran::ui::DrawnShape* Shape9 = nullptr;
    pikoran::ui::DrawnBevel* Bevel1 = nullptr;
    QLineEdit* Edit4 = nullptr;
    pikoran::ui::FormPanel* Panel20 = nullptr;
    pikoran::ui::DrawnLabel* Label5 = nullptr;
    pikoran::ui::DrawnLabel* Label14 = nullptr;

    QString programDir_;
    pikoran::Game game_;
    pikoran::ui::Dialogs& dialogs_;
    pikoran::ui::CueSink& cues_;
    std::unique_ptr<Effector> effector_;
    pikoran::ui::RecordStore& store_;
    // Held from the close until the saves asked for have answered, so the
    // program ends only then.
    std::unique_ptr<QEventLoopLocker> quitHold_;
    std::unique_ptr<pikoran::ui::Mascot> mascot_;
    std::optional<pikoran::View> shown_;  // what render() last put on the controls
    QScrollArea* scrollArea_ = nullptr;
    QWidget* client_ = nullptr;
    pikoran::ui::BackgroundJob* fileLoad_ = nullptr;
    QString pendingFile_;  // the file being read
    bool dealWaiting_ = false;
    pikoran::ui::BoardKeys* boardKeys_ = nullptr;  // owned by the form as its child
    bool centred_ = false;
    bool closing_ = false;
    bool closeSaveTried_ = false;
};

// The one form of the program; null before it is built and after it is gone.
extern Tvorta* vorta;
