/*
 * Returns one fixed Markdown page, the same text on each call, that mixes regular blocks with
 * awkward ones. Among them are a table row with fewer cells than its header, a numbered list that
 * changes its marker, and ticked boxes written with both a small and a capital x.
 */
#include "standin/project_app_demo.h"

using namespace Qt::StringLiterals;

namespace standin {

QString projectAppDemoMarkdown()
{
    // A raw string: the backslash in the shell block and the line breaks reach the reader as
    // typed, and the heading starts right after the bracket so that no blank line comes first.
    // Text added at the end would land inside the open code fence, so new blocks belong above it.
    return uR"md(# Spring launch plan

The plan for the *spring* launch of the **garden shop**: what ships, who owns it and when.
Prices stay as they are until ~~March~~ April; see [the price sheet](https://shop.example/prices)
and `docs/launch.md` for the details.

[price sheet]: https://shop.example/prices

## Goals

1. Reach 400 orders in the first week
   of the launch, counted from the first e-mail.
2. Keep returns under 3%
   - count exchanges as returns
   - leave out damaged parcels
3) Answer every review within a day

- Owner: Dana
- Budget: 12,000
+ Reviewed every Monday

---

## Channels

| Channel | Share | Owner |
|:--------|------:|:-----:|
| E-mail | 40% | Dana |
| Instagram | 35% | **Omer** |
| Partners | 25% | [Lior](mailto:lior@shop.example) |
| Print |

> Launch on a Tuesday: our open rate is highest then.
> Send the *second* wave two days later.

* * *

### Launch script

```bash
./publish --channel email \
    --list spring-2026   # the full list
```

~~~
Subject: Spring is here 🌱
~~~

## תוכנית השקה

ההשקה תתחיל ביום **שלישי** בבוקר, עם *מבצע* לשבוע הראשון.

- דנה: ניוזלטר ו-Instagram
- עומר: חנות ו-checkout
  כולל בדיקה בטלפון

> לא לשכוח: לעדכן את המחירים באתר לפני ההשקה.

| ערוץ | אחראי | יעד |
|---|---|---|
| ניוזלטר | דנה | 200 הזמנות |
| אינסטגרם | עומר | 150 הזמנות |

Launch day: ההשקה ביום שלישי at 9:00.

## Daily workout

- [ ] **Push-ups** — 3 sets, slow [demo](https://www.youtube.com/shorts/pUsh8upsA1b)
- [x] **Squats**: 20 reps https://youtu.be/sQu4tsDem0x ![form](https://images.example/squat.jpg)
- [ ] **Plank** · hold for a minute https://www.youtube.com/watch?v=pLank2min0s
- [X] Stretch for ten minutes
- [ ] **כפיפות בטן** — שלוש סדרות של 15 https://youtu.be/BtnCrunch01 ![תמונה](https://images.example/crunch.png)
- Rest day on Saturday
- [ ] **Lunges** - 12 per leg https://www.youtube.com/embed/LuNgeW4lk3r?start=5
1. Warm up first
- [ ] **Cool down**: five minutes of walking ![walk](http://images.example/walk.jpg)

#### Notes

##### Not a heading at this depth

```
The launch log, still being written:
- 08:00 newsletter sent
)md"_s;
}

} // namespace standin
