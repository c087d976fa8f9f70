/*
 * Binds the tally to two message kinds, ordered as Event's values index them.
 */
#include "handshakelog.h"

HandshakeLog::HandshakeLog(std::chrono::milliseconds interval)
    : tally_("Bắt tay TLS:",
             {"từ chối {} kết nối vì hết chỗ chờ bắt tay", "đóng {} kết nối hết thời gian chờ"}, interval) {}
