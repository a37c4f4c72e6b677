// What the desktop program works on: the database connection, the data
// buffer over it and the filing in progress. RunVennara makes one before
// start-up and hands it to the windows; its members end in reverse order,
// the buffer before the connection.
#pragma once

#include "db/dbbuffer.h"
#include "db/dbconnect.h"
#include "wizard/filing.h"

struct TAppData {
    TDBConnect Connect;
    TDBBuffer Buffer{&Connect};
    TFiling Filing;
};
