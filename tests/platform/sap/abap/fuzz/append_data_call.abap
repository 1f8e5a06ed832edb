program generated.
data: begin of ln, 1(10), 2 type i value -42,
      3 type p decimals 2 value '1.25', end of ln.
form getdata tables datatab structure zqdtab1024.
  ln-1 = 'a:b'. perform append_data tables datatab using ln.
  append datatab.
endform.
