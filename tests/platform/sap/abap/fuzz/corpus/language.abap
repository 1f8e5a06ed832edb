program generated.
types: begin of ty, a(5), 0 type i, end of ty.
data: begin of s, '0', 1(3) type n, 2a type p decimals 2, end of s.
data: t like s occurs 10 with header line, w type ty, i type i.
data: c(20), d type d, f type f, x(4) type x, n(8) type n.
statics st type i value 3.
field-symbols <f>.
form getdata tables datatab structure zqdtab1024.
  do 3 times.
    t-1 = sy-index. t-2a = '1.5'. append t.
  enddo.
  loop at t where 1 = '002'.
    assign component 2 of structure t to <f>.
    c = <f>. shift c left deleting leading space.
    n = sy-tabix.
    concatenate c '-' n into datatab-text separated by ':'.
    append datatab.
  endloop.
  describe table t lines i.
  describe field c length i in character mode.
  insert t index 1. clear t. refresh t.
  c+2(3) = 'abc'. c = c(4). i = strlen( c ).
  while i > 0. i = i - 1. if i = 2. continue. elseif i = 1. exit.
  else. f = i / 3. endif. endwhile.
  perform sub tables datatab using c.
  d = '20240229'. d = d + 1. n = d. x = 'FF'. i = x.
  if s = t or not c is initial. raise kvr_done. endif.
endform.
form sub tables dt structure zqdtab1024 using v.
  dt-text = v. append dt.
endform.
