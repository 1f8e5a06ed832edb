program generated.
TABLES: ZCLUSTDATA, DD02T.
data: begin of ln_res,
  name(33) type c,
  descr like dd02t-ddtext,
end of ln_res.
 
form append_data tables dt structure zqdtab1024 using ln.
  statics: index type i value 1.
  data: len(11) type n, buffer(1024),
        width type i, tot type i.
  field-symbols: <f>.
  do.
    assign component sy-index of structure ln to <f>.
    if sy-subrc <> 0. exit. endif.
    buffer = <f>.
    shift buffer left deleting leading space.
    len = strlen( buffer ).
    shift len left deleting leading '0'.
    width = strlen( len ) + 2 + len.
    tot = index + width.
    if tot > 1024 and index > 1.
      append dt.
      clear dt.
      index = 1.
    endif.
    concatenate dt-text len ':' buffer ':' into dt-text.
    index = index + width.
  enddo.
endform.
FORM getdata tables datatab structure zqdtab1024.
SELECT * from ZCLUSTDATA WHERE DISPNAME LIKE
'PAY%'.
  concatenate 'CL ' ZCLUSTDATA-DISPNAME into ln_res-name 
    separated by ' '.
  if ZCLUSTDATA-PIECECLASS NE 'B'.
    SELECT SINGLE * FROM DD02T WHERE TABNAME
      EQ ZCLUSTDATA-REFTAB AND DDLANGUAGE EQ SY-LANGU.
    if sy-subrc NE 0.
      SELECT SINGLE * FROM DD02T WHERE TABNAME
        EQ ZCLUSTDATA-REFTAB.
    endif.
    if sy-subrc = 0. 
      ln_res-descr = dd02t-ddtext.
    else.
      ln_res-descr = space.
    endif.
  else.
    ln_res-descr = space.
  endif.
  perform append_data tables datatab using ln_res.
ENDSELECT.
append datatab.
endform.
.
