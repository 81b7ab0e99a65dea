#pragma once

#include <QStringList>

// The local FreeDB database on the command line.

// "freedb index FOLDER": builds the index files of the intensive search (layout found from
// the folder) and prints their paths. ExitOk, ExitFailed when the database is missing or
// the build failed, ExitUsage.
int RunFreeDBIndex(const QStringList &arguments);

// "freedb query [--device DEV | --image FILE.cue] --local FOLDER [--intensive] [--pick N]":
// reads the disc, looks it up in the local database (with --intensive through the index
// when the exact lookup finds nothing), prints the matches (Nr, Kategorie, DiscId, Titel),
// then the disc line and the track rows of the chosen entry (the first, or number N).
// ExitFailed when nothing was found.
int RunFreeDBLocalQuery(const QStringList &arguments);
