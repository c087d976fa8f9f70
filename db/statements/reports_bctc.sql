-- Report forms of the financial statements B01 (consolidated, worksheet), B02 to B05 and the supplementary
-- information B01/BSTT: the report function first, then the selects of the tables it fills.

-- @name qB01TCTHFunction: consolidated B01/BCTC into tmpb01tc1
-- @rid 50060
select * from kveth.PB01TCTH(:PNAM, :PMA_DV2)

-- @name qS02BTHFunction: S02/BTH worksheet into tmpb01tc1
-- @rid 50105
select * from kveth.PS02BTH(:PNAM, :PMA_DV2)

-- @name qB02TCFunction: B02/BCTC of a unit, a block or all units into tmpb01tc1
-- @rid 150070
select * from kveth.pb02tc(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi)

-- @name qB02TCDVFunction: B02/BCTC sent up by intermediate units
-- @rid 40070
select * from kveth.PB02TCDV(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI)

-- @name qB02TCTHFunction: consolidated B02/BCTC
-- @rid 50070
select * from kveth.PB02TCTH(:PNAM, :PMA_DV2)

-- @name qB03TCFunction: B03/BCTC or B03a/BCTC (or the one sent up, without a code) into tmpb01tc1
-- @rid 150080,150085,40080
select * from kveth.pb03tc(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, :pma_bc)

-- @name qB03BTCTHFunction: consolidated B03/BCTC
-- @rid 50080
select * from kveth.pb03btcth(:PNAM, :PMA_DV2)

-- @name qB04ATCFunction: B04a/BCTC into tmpb01tc1
-- @rid 50090
select * from kveth.pb04atc(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi)

-- @name qB05TCFunction: B05/BCTC into tmpb05tc
-- @rid 50092
SELECT * FROM kveth.pb05tc(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, :ploai_bc)

-- @name qB05TCLines: B05/BCTC lines with their names from the template
-- @rid 50092
select t.*, m.stt, m.ma_hieu, m.ten_hieu from tmpb05tc t left join kveth.dmmaubctc m on m.ma_bc = 'B05TC' and m.ma_ct = t.ma_ct order by t.ma_ct

-- @name qB011BSTTFunction: B01/BSTT part 1 into tmpb01tc1
-- @rid 40090,150090
select * from kveth.PB011BSTT(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI)

-- @name qB012BSTTFunction: B01/BSTT part 2 into tmpb01tc3
-- @rid 40090,150090
select * from kveth.PB012BSTT(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI)

-- @name qS01BTHFunction: consolidated B01/BSTT part 1
-- @rid 50100
select * from kveth.PS01BTH(:PNAM, :PMA_DV2)

-- @name qB012BSTTTHFunction: consolidated B01/BSTT part 2
-- @rid 50100
select * from kveth.PB012BSTTTH(:PNAM, :PMA_DV2)

-- @name qB01BSTT2Lines: B01/BSTT part 2 lines
-- @rid 40090,150090,50100
select TMPB01TC3.* from TMPB01TC3 order by ma_ct
