-- The contents of the reconciliation of internal transactions (the side names and the B01/BSTT part-2 line
-- codes are ours: the forms give none but content 07's), the cross-check rules that the settlement forms fix
-- (part I's funds used and put up for settlement against the part-II total) and the catalogue rows of the
-- checks, reconciliations, per-unit listings, item listings and part-I/part-II comparisons. A row already
-- present is kept.
INSERT INTO kveth.dmdcsl (ma_hieu, ten_ma1, ten_ma2, ma_bc, ma_dong1, ma_dong2)
VALUES
    ('01', 'Kinh phí cấp cho đơn vị cấp dưới', 'Kinh phí nhận từ đơn vị cấp trên', 'B01BSTT2', '011', '012'),
    ('02', 'Doanh thu từ đơn vị nội bộ', 'Chi phí trả đơn vị nội bộ', 'B01BSTT2', '021', '022'),
    ('03', 'Tài sản điều chuyển cho đơn vị nội bộ', 'Tài sản nhận điều chuyển từ đơn vị nội bộ', 'B01BSTT2', '031', '032'),
    ('04', 'Cho đơn vị nội bộ vay', 'Vay của đơn vị nội bộ', 'B01BSTT2', '041', '042'),
    ('05', 'Đầu tư vào đơn vị nội bộ', 'Vốn nhận từ đơn vị nội bộ', 'B01BSTT2', '051', '052'),
    ('06', 'Thu nội bộ khác', 'Chi nội bộ khác', 'B01BSTT2', '061', '062'),
    ('07', 'Phải thu nội bộ', 'Phải trả nội bộ', 'B01BSTT2', '071', '072')
ON CONFLICT (ma_hieu) DO NOTHING;

INSERT INTO kveth.dmkiemtra (nhom, kieu, ma_kt, mo_ta, bang_trai, ma_bc_trai, ma_ct_trai, cot_trai, toan_tu,
                             bang_phai, ma_bc_phai, ma_ct_phai, cot_phai)
SELECT 'KT107', 'T', r.ma_bc || '-' || r.ma_hieu,
       r.ten || ': kinh phí đã sử dụng đề nghị quyết toán (phần I, mã số ' || r.ma_hieu || ') khác tổng chi phần II',
       r.p1, r.ma_bc, r.ma_hieu, 'tien', '=', r.p2, r.ma_bc, NULL, 'tong_ps'
  FROM (VALUES ('B011QT', '09', 'B01.1/BCQT', 'b0qtp1', 'b0qtp2'),
               ('B014QT', '05', 'B01.4/BCQT', 'b014qtp1', 'b014qtp2'),
               ('B015QT', '09', 'B01.5/BCQT', 'b0qtp1', 'b0qtp2'),
               ('B018QT', '09', 'B01.8/BCQT', 'b018qtp1', 'b018qtp2'),
               ('B019QT', '05', 'B01.9/BCQT', 'b0qtp1', 'b0qtp2')) AS r(ma_bc, ma_hieu, ten, p1, p2)
 WHERE NOT EXISTS (SELECT 1 FROM kveth.dmkiemtra k WHERE k.nhom = 'KT107' AND k.ma_kt = r.ma_bc || '-' || r.ma_hieu);

INSERT INTO kveth.baocao (rid, pid, rname, used, dv, rtitle, rtitle2, reporttmp, reporttmp2, mau_bc, mau_so, xls, id)
SELECT v.rid, v.pid, v.rname, 1, 1, v.rtitle, v.rtitle2, v.reporttmp, NULL, v.mau_bc, v.mau_so, v.xls, v.rid
  FROM (VALUES
    (50005, 50, 'Kiểm tra số liệu báo cáo tài chính của các đơn vị', 'Kiểm tra số liệu báo cáo tài chính',
     NULL, 'check99.xml', NULL, NULL, NULL),
    (150050, 50, 'Kiểm tra số liệu báo cáo của các đơn vị theo đơn vị', 'Kiểm tra số liệu báo cáo của các đơn vị',
     NULL, 'check107.xml', NULL, NULL, NULL),
    (50110, 50, 'Đối chiếu kinh phí cấp cho đơn vị cấp dưới và nhận từ cấp trên', 'Đối chiếu số liệu giao dịch nội bộ',
     NULL, 'dcsl.xml', NULL, NULL, NULL),
    (50111, 50, 'Đối chiếu doanh thu, chi phí giữa các đơn vị nội bộ', 'Đối chiếu số liệu giao dịch nội bộ',
     NULL, 'dcsl.xml', NULL, NULL, NULL),
    (50112, 50, 'Đối chiếu tài sản điều chuyển giữa các đơn vị nội bộ', 'Đối chiếu số liệu giao dịch nội bộ',
     NULL, 'dcsl.xml', NULL, NULL, NULL),
    (50113, 50, 'Đối chiếu cho vay, đi vay giữa các đơn vị nội bộ', 'Đối chiếu số liệu giao dịch nội bộ',
     NULL, 'dcsl.xml', NULL, NULL, NULL),
    (50114, 50, 'Đối chiếu đầu tư, nhận vốn giữa các đơn vị nội bộ', 'Đối chiếu số liệu giao dịch nội bộ',
     NULL, 'dcsl.xml', NULL, NULL, NULL),
    (50115, 50, 'Đối chiếu thu, chi nội bộ khác', 'Đối chiếu số liệu giao dịch nội bộ',
     NULL, 'dcsl.xml', NULL, NULL, NULL),
    (50116, 50, 'Đối chiếu phải thu, phải trả nội bộ giữa các đơn vị', 'Đối chiếu số liệu giao dịch nội bộ',
     NULL, 'dcsl.xml', NULL, NULL, NULL),
    (50130, 50, 'Đối chiếu phải thu, phải trả nội bộ (tổng hợp)', 'Đối chiếu phải thu, phải trả nội bộ',
     NULL, 'dcsl.xml', NULL, NULL, NULL),
    (60110, 60, 'Danh sách đơn vị - B01.1/BCQT Phần I', 'Báo cáo quyết toán kinh phí nguồn ngân sách nhà nước',
     'Phần I: Tổng hợp tình hình kinh phí theo đơn vị', NULL, 'B011QT', 'B01.1/BCQT', 'b0qtp1kt.xlsx'),
    (60112, 60, 'Danh sách đơn vị - B01.1/BCQT Phần II', 'Báo cáo quyết toán kinh phí nguồn ngân sách nhà nước',
     'Phần II: Chi tiết chi theo mục lục ngân sách theo đơn vị', NULL, 'B011QT', 'B01.1/BCQT', 'b0qtp2kt.xlsx'),
    (60115, 60, 'Danh sách đơn vị - B01.1a/BCQT Phần I', 'Báo cáo quyết toán kinh phí nguồn ngân sách nhà nước',
     'Phần I: Tổng hợp tình hình kinh phí theo đơn vị', NULL, 'B011AQT', 'B01.1a/BCQT', 'b0qtp1kt.xlsx'),
    (60116, 60, 'Danh sách đơn vị - B01.1a/BCQT Phần II', 'Báo cáo quyết toán kinh phí nguồn ngân sách nhà nước',
     'Phần II: Chi tiết chi theo mục lục ngân sách theo đơn vị', NULL, 'B011AQT', 'B01.1a/BCQT', 'b0qtp2kt.xlsx'),
    (60140, 60, 'Danh sách đơn vị - B01.4/BCQT Phần I', 'Báo cáo quyết toán chi từ nguồn phí được khấu trừ, để lại',
     'Phần I: Tổng hợp tình hình kinh phí theo đơn vị', NULL, 'B014QT', 'B01.4/BCQT', 'b0qtp1kt.xlsx'),
    (60142, 60, 'Danh sách đơn vị - B01.4/BCQT Phần II', 'Báo cáo quyết toán chi từ nguồn phí được khấu trừ, để lại',
     'Phần II: Chi tiết chi theo mục lục ngân sách theo đơn vị', NULL, 'B014QT', 'B01.4/BCQT', 'b0qtp2kt.xlsx'),
    (60150, 60, 'Danh sách đơn vị - B01.5/BCQT Phần I', 'Báo cáo quyết toán kinh phí',
     'Phần I: Tổng hợp tình hình kinh phí theo đơn vị', NULL, 'B015QT', 'B01.5/BCQT', 'b0qtp1kt.xlsx'),
    (60152, 60, 'Danh sách đơn vị - B01.5/BCQT Phần II', 'Báo cáo quyết toán kinh phí',
     'Phần II: Chi tiết chi theo mục lục ngân sách theo đơn vị', NULL, 'B015QT', 'B01.5/BCQT', 'b0qtp2kt.xlsx'),
    (60160, 60, 'Danh sách đơn vị - B01.8/BCQT Phần I', 'Báo cáo quyết toán kinh phí nguồn khác',
     'Phần I: Tổng hợp tình hình kinh phí theo đơn vị', NULL, 'B018QT', 'B01.8/BCQT', 'b0qtp1kt.xlsx'),
    (60162, 60, 'Danh sách đơn vị - B01.8/BCQT Phần II', 'Báo cáo quyết toán kinh phí nguồn khác',
     'Phần II: Chi tiết chi theo mục lục ngân sách theo đơn vị', NULL, 'B018QT', 'B01.8/BCQT', 'b0qtp2kt.xlsx'),
    (60166, 60, 'Danh sách đơn vị - B01.9/BCQT Phần I', 'Báo cáo quyết toán kinh phí',
     'Phần I: Tổng hợp tình hình kinh phí theo đơn vị', NULL, 'B019QT', 'B01.9/BCQT', 'b0qtp1kt.xlsx'),
    (60167, 60, 'Danh sách đơn vị - B01.9/BCQT Phần II', 'Báo cáo quyết toán kinh phí',
     'Phần II: Chi tiết chi theo mục lục ngân sách theo đơn vị', NULL, 'B019QT', 'B01.9/BCQT', 'b0qtp2kt.xlsx'),
    (60170, 60, 'Danh sách đơn vị - B06/BHXH phần 1', 'Báo cáo tình hình sử dụng kinh phí bảo hiểm xã hội',
     'Theo đơn vị', NULL, 'B06H1', 'B06/BHXH', 'b0qtp1kt.xlsx'),
    (60171, 60, 'Danh sách đơn vị - B06/BHXH phần 2', 'Báo cáo tình hình sử dụng kinh phí bảo hiểm xã hội',
     'Theo đơn vị', NULL, 'B06H2', 'B06/BHXH', 'b0qtp1kt.xlsx'),
    (60172, 60, 'Danh sách đơn vị - B06.1/BHXH', 'Báo cáo tình hình sử dụng kinh phí bảo hiểm xã hội',
     'Theo đơn vị', NULL, 'B061BH', 'B06.1/BHXH', 'b0qtp1kt.xlsx'),
    (60173, 60, 'Danh sách đơn vị - B06.1/BHXH phần II', 'Báo cáo tình hình sử dụng kinh phí bảo hiểm xã hội',
     'Phần II: Chi tiết theo mục lục ngân sách theo đơn vị', NULL, 'B061BH', 'B06.1/BHXH', 'b0qtp2kt.xlsx'),
    (60174, 60, 'Danh sách đơn vị - B06.2/BHXH', 'Báo cáo tình hình sử dụng kinh phí bảo hiểm xã hội',
     'Theo đơn vị', NULL, 'B062BH', 'B06.2/BHXH', 'b0qtp1kt.xlsx'),
    (60204, 60, 'Bảng kê chi theo mục của các đơn vị - B01.1/BCQT', 'Bảng kê chi theo mục của các đơn vị',
     'Nguồn ngân sách nhà nước', NULL, 'B011QT', NULL, 'f2muc.xlsx'),
    (60206, 60, 'Bảng kê chi theo mục của các đơn vị - B01.5/BCQT', 'Bảng kê chi theo mục của các đơn vị',
     NULL, NULL, 'B015QT', NULL, 'f2muc.xlsx'),
    (60208, 60, 'Bảng kê chi theo mục của các đơn vị - nguồn khác (B01.8/BCQT)', 'Bảng kê chi theo mục của các đơn vị',
     'Nguồn khác', NULL, 'B018QT', NULL, 'f2muc.xlsx'),
    (60212, 60, 'Bảng kê chi theo mục của các đơn vị - phí, lệ phí (B01.4/BCQT)', 'Bảng kê chi theo mục của các đơn vị',
     'Nguồn phí được khấu trừ, để lại', NULL, 'B014QT', NULL, 'f2muc.xlsx'),
    (60216, 60, 'Bảng kê chi theo mục của các đơn vị - B01.9/BCQT', 'Bảng kê chi theo mục của các đơn vị',
     NULL, NULL, 'B019QT', NULL, 'f2muc.xlsx'),
    (150301, 60, 'Đối chiếu số kinh phí đã sử dụng phần I và phần II', NULL, NULL, NULL, NULL, NULL, 'dcp1_2.xlsx'),
    (150302, 60, 'Đối chiếu số kinh phí đã sử dụng phần I và phần II theo phí, lệ phí, nguồn khác', NULL, NULL, NULL,
     NULL, NULL, 'dcp1_2x.xlsx')
  ) AS v(rid, pid, rname, rtitle, rtitle2, reporttmp, mau_bc, mau_so, xls)
ON CONFLICT (rid) DO NOTHING;
