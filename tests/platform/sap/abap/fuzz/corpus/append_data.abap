program generated.
data: begin of ln, 1(10), 2 type i value -42,
      3 type p decimals 2 value '1.25', end of ln.
form getdata tables datatab structure zqdtab1024.
  ln-1 = 'a:b'. perform append_data tables datatab using ln.
  append datatab.
endform.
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
