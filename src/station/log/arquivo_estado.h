#pragma once

#include <QString>
#include <sys/types.h>

// Files of the station's state folder. Several stations (and accounts) of
// one computer share the folder, and every member of its group may write
// it: nothing in it is opened through a symbolic link, and a file is made
// private, or usable by the group when the folder is the package's shared
// one (set-group-ID, as the package installs it).
namespace arquivo_estado {

// The deployment settings' state folder, or the default one.
QString pasta();

// Creates the folder and any missing parent, owner only, each synced into
// its parent. Throws with the folder and the system's reason.
void criarPasta(const QString &pasta);

// open(2) of a file in the folder, never through a link, and only a regular
// file: -1 with errno otherwise (ELOOP for a link). A file this account owns
// gets the folder's mode (see above). A file made by O_CREAT is made durable
// as the folder's other names are (below).
[[nodiscard]] int abrir(const QString &caminho, int flags);

// A name made, changed or removed in a folder survives a power cut only once
// the folder itself is on disk: each of these syncs the folder after its
// change, in the order PostgreSQL keeps (the file's data, the change, the
// folder). 0 on success, else the errno of the step that failed.
[[nodiscard]] int sincronizar(int fd);
[[nodiscard]] int sincronizarPastaDe(const QString &caminho);
// rename(2) of a file whose data is synced first.
[[nodiscard]] int renomear(const QString &de, const QString &para);
// unlink(2); ENOENT when there was nothing to remove.
[[nodiscard]] int remover(const QString &caminho);

// Crash tests stop the process between two steps of the durable operations:
// `passo` is called before and after each sync, rename and unlink. None in
// the station.
void definirPassoDeTeste(void (*passo)(const char *nome));

// The mode of the folder's files: 0660 in a set-group-ID folder, else 0600.
mode_t modoDosArquivos(const QString &pasta);

// The system's reason for errno `erro`, in words.
QString motivo(int erro);

} // namespace arquivo_estado
