#pragma once
#include "receiverun.h"

class TWzKbmMemTable;

// The server side of a receiving run as the form needs it: the calls, plus the open map set and the
// standard catalogue its mapping dialog picks from.
class ReceiveSource : public ReceiveServer {
public:
    virtual TWzKbmMemTable* mapSet(ReceiveMap map) = 0;
    virtual TWzKbmMemTable* pickList(ReceiveMap map) = 0;
};
