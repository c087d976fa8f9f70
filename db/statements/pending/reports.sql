-- Report statements whose server functions and temporary tables are not in the database yet. The report
-- forms find them here by name until this file moves up into db/statements/ with the functions (the names
-- stay, so the forms need no change).


-- @name qF0101QTMLFunction: F01-01/BCQT by budget item
select * from kveth.pf0101qtml(:pnam, :pqui, :pma_dv2, :pma_dv, :ptinh_tiet, :pma_khoi)


-- @name qDCSL2Function: reconciliation of consolidated figures
select * from kveth.PDCSL2(:PNAM, :PQUI, :PMA_DV2, :PMA_BC)

-- @name qB0QTP2KTFunction: part-II listing across units
select * from kveth.PB0QTP2KT(:PNAM, :PQUI, :PMA_DV2, :PMA_BC, :PLOAI_KHOAN)

-- @name qF0101QTXItems: part-II listing rows by item
select ma_dv, ten_dv, muc, tieu_muc, tien1_ps as so_ps, tien1_lk as so_lk from TMPF0101QTX

-- @name qB014QTP2KTFunction: B01.4 part-II listing across units
SELECT kveth.pb014qtp2kt(:pnam, :pqui, :pma_dv2, :pma_dt, :ploai_khoan, :pma_bc) as sl

-- @name qB018QTP2KTFunction: B01.8 part-II listing across units
SELECT kveth.pb018qtp2kt(:pnam, :pqui, :pma_dv2, :pma_dt, :ploai_khoan, :pma_bc) as sl

-- @name qB06BHKTFunction: B06/BHXH listing across units
select * from kveth.PB06BHKT(:PNAM, :PQUI, :PMA_DV2, :PMA_BC)

-- @name qB01QT1Items: B06/BHXH listing rows
select ma_dt as ma_dv, ten_dt as ten_dv, ma_hieu, ten_hieu, so_ps as so from TMPB01QT1

-- @name qB061BH2KTFunction: B06.1/BHXH part-II listing across units
select * from kveth.PB061BH2KT(:PNAM, :PQUI, :PMA_DV2)
