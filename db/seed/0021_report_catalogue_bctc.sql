-- The report catalogue rows of the financial statements B01 (consolidated, worksheet), B02 to B05 and the
-- supplementary information B01/BSTT: the units' own, those sent up by intermediate units (group 40) and the
-- consolidation of the working unit (group 50). A row already present is kept.
INSERT INTO kveth.baocao (rid, pid, rname, used, dv, rtitle, rtitle2, reporttmp, reporttmp2, mau_bc, mau_so, xls, id)
VALUES
    (40070, 40, 'Báo cáo kết quả hoạt động tổng hợp (B02/BCTC-TH) - đơn vị trung gian gửi', 1, 1,
     'Báo cáo kết quả hoạt động tổng hợp', NULL, 'b02tc.xml', NULL, 'B02TC', 'B02/BCTC', NULL, 40070),
    (40080, 40, 'Báo cáo lưu chuyển tiền tệ tổng hợp (B03/BCTC-TH) - đơn vị trung gian gửi', 1, 1,
     'Báo cáo lưu chuyển tiền tệ tổng hợp', NULL, 'b03tc.xml', NULL, 'B03TC', 'B03/BCTC', NULL, 40080),
    (40090, 40, 'Báo cáo bổ sung thông tin tài chính (B01/BSTT) - đơn vị gửi', 1, 1,
     'Báo cáo bổ sung thông tin tài chính', NULL, 'b01bstt.xml', NULL, 'B01BSTT', 'B01/BSTT', NULL, 40090),
    (50060, 50, 'Báo cáo tình hình tài chính tổng hợp (B01/BCTC)', 1, 1,
     'Báo cáo tình hình tài chính tổng hợp', NULL, 'b01tc.xml', NULL, 'B01TC', 'B01/BCTC', NULL, 50060),
    (50070, 50, 'Báo cáo kết quả hoạt động tổng hợp (B02/BCTC)', 1, 1,
     'Báo cáo kết quả hoạt động tổng hợp', NULL, 'b02tc.xml', NULL, 'B02TC', 'B02/BCTC', NULL, 50070),
    (50080, 50, 'Báo cáo lưu chuyển tiền tệ tổng hợp (B03/BCTC)', 1, 1,
     'Báo cáo lưu chuyển tiền tệ tổng hợp', NULL, 'b03tc.xml', NULL, 'B03TC', 'B03/BCTC', NULL, 50080),
    (50090, 50, 'Thuyết minh tài sản kết cấu hạ tầng (B04a/BCTC)', 1, 1,
     'Thuyết minh tài sản kết cấu hạ tầng', NULL, 'b04atc.xml', NULL, 'B04ATC', 'B04a/BCTC', NULL, 50090),
    (50092, 50, 'Báo cáo những thay đổi về tài sản thuần (B05/BCTC)', 1, 1,
     'Báo cáo những thay đổi về tài sản thuần', NULL, 'b05tc.xml', NULL, 'B05TC', 'B05/BCTC', NULL, 50092),
    (50100, 50, 'Báo cáo bổ sung thông tin tài chính tổng hợp (B01/BSTT)', 1, 1,
     'Báo cáo bổ sung thông tin tài chính tổng hợp', NULL, 'b01bstt.xml', NULL, 'B01BSTT', 'B01/BSTT', NULL, 50100),
    (50105, 50, 'Bảng tổng hợp các chỉ tiêu báo cáo tài chính (S02/BTH)', 1, 1,
     'Bảng tổng hợp các chỉ tiêu báo cáo tài chính', NULL, 's02bth.xml', NULL, 'S02BTH', 'S02/BTH', NULL, 50105),
    (150070, 50, 'Báo cáo kết quả hoạt động (B02/BCTC) của đơn vị', 1, 1,
     'Báo cáo kết quả hoạt động', NULL, 'b02tc.xml', NULL, 'B02TC', 'B02/BCTC', NULL, 150070),
    (150080, 50, 'Báo cáo lưu chuyển tiền tệ (B03/BCTC) của đơn vị', 1, 1,
     'Báo cáo lưu chuyển tiền tệ', NULL, 'b03tc.xml', NULL, 'B03TC', 'B03/BCTC', NULL, 150080),
    (150085, 50, 'Báo cáo lưu chuyển tiền tệ (B03a/BCTC) của đơn vị', 1, 1,
     'Báo cáo lưu chuyển tiền tệ', NULL, 'b03atc.xml', NULL, 'B03ATC', 'B03a/BCTC', NULL, 150085),
    (150090, 50, 'Báo cáo bổ sung thông tin tài chính (B01/BSTT) của đơn vị', 1, 1,
     'Báo cáo bổ sung thông tin tài chính', NULL, 'b01bstt.xml', NULL, 'B01BSTT', 'B01/BSTT', NULL, 150090)
ON CONFLICT (rid) DO NOTHING;
