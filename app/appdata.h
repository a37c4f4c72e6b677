// The process-wide data objects: the one database connection, the one
// data buffer and the filing in progress. Created before start-up runs and
// freed after the message loop ends, the buffer first.
#pragma once

class TDBConnect;
class TDBBuffer;
struct TFiling;

void CreateDataObjects();
// Frees the buffer, then the connection; a failure of either is ignored.
void FreeDataObjects();

TDBConnect& DBConnect();
TDBBuffer& DBBuffer();
TFiling& Filing();
