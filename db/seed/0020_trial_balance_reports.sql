-- The trial-balance reports in the report catalogue. A row already present is left as it is.
INSERT INTO kveth.baocao (rid, pid, rname, used, dv, rtitle, rtitle2, reporttmp, reporttmp2, mau_bc, mau_so, xls, id)
VALUES
    (20010, 50, 'Bảng cân đối tài khoản', 1, 1, 'Bảng cân đối tài khoản', NULL, 'cdtk.xml', NULL, 'CDTK', NULL, NULL, 20010),
    (150010, 50, 'Bảng cân đối tài khoản', 1, 1, 'Bảng cân đối tài khoản', NULL, 'cdtk.xml', NULL, 'CDTK', NULL, NULL, 150010),
    (150011, 50, 'Bảng cân đối tài khoản (2)', 1, 1, 'Bảng cân đối tài khoản', NULL, 'cdtk.xml', NULL, 'CDTK', NULL, NULL, 150011),
    (150012, 50, 'Bảng cân đối tài khoản tổng hợp', 1, 1, 'Bảng cân đối tài khoản tổng hợp', NULL, 'cdtk.xml', NULL, 'CDTK', NULL, NULL, 150012),
    (150013, 50, 'Kiểm tra bảng cân đối tài khoản', 1, 1, 'Kiểm tra bảng cân đối tài khoản', NULL, 'check_cdtk2.xml', NULL, 'CDTK', NULL, NULL, 150013),
    (150270, 60, 'Số liệu một tài khoản của các đơn vị', 1, 1, 'Tổng hợp số liệu tài khoản', 'theo đơn vị', NULL, NULL, 'CDTK', NULL, 'b1tk.xlsx', 150270)
ON CONFLICT (rid) DO NOTHING;
