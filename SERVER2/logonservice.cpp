#include "logonservice.h"

#include "dailylog.h"
#include "passwordhasher.h"

ServerMessages::SessionInfo LogonService::logon(PgConnection& conn, const ServerMessages::LogonRequest& request,
                                                const std::string& peerAddress) const {
    if (throttle_.isRefused(peerAddress))
        throw LogonError("Đăng nhập sai quá nhiều lần, hãy thử lại sau ít phút");
    auto fail = [&](const std::string& message) {
        throttle_.recordFailure(peerAddress);
        WriteLog("Đăng nhập không thành công: " + request.unit + "/" + request.userName + " từ " + peerAddress);
        throw LogonError(message);
    };

    auto unit = conn.execOne("SELECT ten_cq1, ten_cq2 FROM public.dmdv WHERE ma_dv2 = $1", {request.unit});
    if (unit.rows() == 0) fail("Đơn vị " + request.unit + " không có");
    auto user = conn.execOne("SELECT ho_ten, useradmin, dev, userid, hmd5, pwhash FROM kveth.users "
                             "WHERE ma_dv2 = $1 AND username = $2",
                             {request.unit, request.userName});
    if (user.rows() == 0) fail("Người sử  dụng " + request.userName + " không có");

    std::string pwhash = user.value(0, 5);
    bool ok = !pwhash.empty() ? PasswordHasher::verify(pwhash, request.password)
                              : PasswordHasher::verifyLegacyMd5(user.value(0, 4), request.password);
    if (!ok) fail("Mật khẩu không đúng");
    if (pwhash.empty()) {
        // The legacy MD5 value served once; from now on only the salted hash is kept.
        conn.execOne("UPDATE kveth.users SET pwhash = $3, hmd5 = NULL, ngay_doimk = coalesce(ngay_doimk, now()) "
                     "WHERE ma_dv2 = $1 AND username = $2",
                     {request.unit, request.userName, PasswordHasher::hash(request.password)});
    }
    throttle_.recordSuccess(peerAddress);

    ServerMessages::SessionInfo info;
    info.unit = request.unit;
    info.userName = request.userName;
    info.fullName = user.value(0, 0);
    info.admin = user.value(0, 1) == "1";
    info.dev = user.value(0, 2) == "1";
    info.userId = user.isNull(0, 3) ? 0 : std::stoll(user.value(0, 3));
    info.superiorName = unit.value(0, 0);
    info.unitName = unit.value(0, 1);
    return info;
}
