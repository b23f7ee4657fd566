// The installed game's folder of each player's own: the record, and the shipped
// cues and problem files as links to the installed ones.
#pragma once

#include <sys/types.h>

#include <variant>

#include <QByteArray>
#include <QString>

namespace pikoran::app {

struct PlayerFolderPlace {
    QByteArray dataHome;    // $XDG_DATA_HOME as given (used only when absolute)
    QByteArray home;        // $HOME
    QByteArray shippedDir;  // where the package put the cues and problem files
    uid_t player = 0;       // the effective user
};

// Sets up ${XDG_DATA_HOME:-$HOME/.local/share}/pikoran and gives its path, or the
// message that says why it can't be used. The rules that keep others out:
//  - every folder from the data home down belongs to the player and nobody else
//    can write to it; the game's own folder is no symbolic link;
//  - every folder and link on the way there from / belongs to the player or to
//    root, and no folder on the way is open to others' writing unless it is sticky:
//    the game reaches the folder by this path for the whole run, so nobody else
//    may be able to swap a folder on it;
//  - a missing folder is created (mode 0700) only inside a folder of the player's
//    that nobody else can write to, so running as root with another user's HOME
//    creates nothing of root's in their home and is refused;
//  - hi.dat holding "0" is made only when there is no hi.dat at all;
//  - each shipped file gets a link of the same name to the installed file, unless
//    something stands under that name already (a file of the player's, an edited
//    copy) or the player removed the link once (.pikoran-links remembers which
//    names were linked); a link of that list left dangling by an upgrade that
//    dropped its file is removed, and links the player made stay. When the list
//    is there but can't be read (over 64 KiB), no link is made or removed.
[[nodiscard]] std::variant<QByteArray, QString> PreparePlayerFolder(const PlayerFolderPlace& place);

}  // namespace pikoran::app
