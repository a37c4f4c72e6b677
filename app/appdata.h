// The process-wide data objects: the one database connection and the one
// data buffer. Created before start-up runs and freed after the message
// loop ends, the buffer first.
#pragma once

class TDBConnect;
class TDBBuffer;

void CreateDataObjects();
// Frees the buffer, then the connection; a failure of either is ignored.
void FreeDataObjects();

TDBConnect& DBConnect();
TDBBuffer& DBBuffer();
