-- The report catalogue rows of B01/BCTC and B01/BCQT: the unit's own, those sent up by intermediate units
-- (group 40) and the whole-year settlement of the working unit (group 50). A row already present is kept.
INSERT INTO kveth.baocao (rid, pid, rname, used, dv, rtitle, rtitle2, reporttmp, reporttmp2, mau_bc, mau_so, xls, id)
VALUES
    (40020, 40, 'Báo cáo quyết toán kinh phí hoạt động (B01/BCQT) - đơn vị gửi', 1, 1,
     'Báo cáo quyết toán kinh phí hoạt động', NULL, 'b01qt.xml', 'b01qt2.xml', 'B01QT', 'B01/BCQT', NULL, 40020),
    (40060, 40, 'Báo cáo tình hình tài chính tổng hợp (B01/BCTC-TH) - đơn vị trung gian gửi', 1, 1,
     'Báo cáo tình hình tài chính tổng hợp', NULL, 'b01tc.xml', NULL, 'B01TC', 'B01/BCTC', NULL, 40060),
    (50020, 50, 'Báo cáo quyết toán kinh phí hoạt động (B01/BCQT)', 1, 1,
     'Báo cáo quyết toán kinh phí hoạt động', NULL, 'b01qt.xml', 'b01qt2.xml', 'B01QT', 'B01/BCQT', NULL, 50020),
    (150030, 50, 'Báo cáo quyết toán kinh phí hoạt động (B01/BCQT) của đơn vị', 1, 1,
     'Báo cáo quyết toán kinh phí hoạt động', NULL, 'b01qt.xml', 'b01qt2.xml', 'B01QT', 'B01/BCQT', NULL, 150030),
    (150060, 50, 'Báo cáo tình hình tài chính (B01/BCTC) của đơn vị', 1, 1,
     'Báo cáo tình hình tài chính', NULL, 'b01tc.xml', NULL, 'B01TC', 'B01/BCTC', NULL, 150060)
ON CONFLICT (rid) DO NOTHING;
