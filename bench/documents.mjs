// Year documents for the benchmarks: the default one and a large one (20 categories,
// 200 filled rows per column in every month).
import { MONTHS, createDefaultData } from '../ui/js/year-format.js';

export function defaultDocument(year) {
  return createDefaultData(year);
}

export function largeDocument(year) {
  const data = createDefaultData(year);
  for (let i = data.categories.length; i < 20; i++) {
    data.categories.push({ id: `kategori_${i}`, name: `Kategori ${i}`, type: 'expense' });
  }
  for (const month of MONTHS) {
    data.months[month] = {};
    data.categories.forEach((category, c) => {
      data.months[month][category.id] = Array.from({ length: 200 }, (_, row) => ({
        desc: `Rad ${row + 1}`,
        amount: Math.round((row * 37 + c * 11) % 5000) + 0.5,
        date: `${year}-${String(MONTHS.indexOf(month) + 1).padStart(2, '0')}-${String((row % 28) + 1).padStart(2, '0')}`,
      }));
    });
  }
  return data;
}
