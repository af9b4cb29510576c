#pragma once

// The three entry points the host calls, in this order: DBSync once with its
// open PGconn*, Ex_F_ProducaoAutomatizada as often as the station is opened,
// LibExit before unloading. A failure inside an export leaves it as an
// exception to the calling host.
extern "C" {
__attribute__((visibility("default"))) void DBSync(void *ignored1, void *hostConnection, void *ignored2);
__attribute__((visibility("default"))) void Ex_F_ProducaoAutomatizada(void *ignored, bool Modal);
__attribute__((visibility("default"))) void LibExit();

// Not called by the host ERP: the stand-in host's --search. Opens a load-time
// search dialog over the statement on the connection handed over by DBSync
// and passes each chosen value (UTF-8) to receive; false when cancelled.
// resultField counts the statement's columns from 1; style 0 grid only, 1 with
// the filter panel; multi selects rows by the SEL first column.
__attribute__((visibility("default"))) bool Ex_PesquisaGlobal(const char *sql, int resultField, int style, bool multi,
                                                              void (*receive)(const char *value, void *context),
                                                              void *context);

// Not called by the host ERP: the stand-in host's --check. After DBSync, checks
// what the station needs before its line starts (line < 0: the station's
// items only) and passes one line per item ("item: OK what" or "item: FAILED
// reason", UTF-8) to report; returns the number of items that failed.
__attribute__((visibility("default"))) int TalvoCheck(int line, void (*report)(const char *text, void *context),
                                                      void *context);

// Not called by the host ERP: the stand-in host's --write-set-aside. After
// DBSync, writes again the production log rows set aside in this station's
// journals (of one line, or of all when line < 0), passing one line per
// journal to report; returns the rows still set aside plus the journals it
// could not take (the station running).
__attribute__((visibility("default"))) int TalvoWriteSetAside(int line, void (*report)(const char *text, void *context),
                                                              void *context);

// Not called by the host ERP: this library's own version, for the stand-in
// host's --version and for whoever asks which release a plant PC runs.
__attribute__((visibility("default"))) const char *TalvoLibraryVersion();

// Not called by the host ERP: how many labels the stand-in host's
// --reprint-failed offered and could not print, so its exit status says so.
__attribute__((visibility("default"))) int TalvoEtiquetasNaoReimpressas();
}
